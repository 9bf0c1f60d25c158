/*
 * Reads this machine's kernel release and processor identification into records, and turns any
 * record into the texts of the install report. The GetOSVersion and GetCPUID without arguments
 * only read this machine's record and format it.
 */
#include "services/system_info.h"

#include <sys/utsname.h>

#include <QStringList>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

TOSVersionRecord ReadOSVersion() {
    TOSVersionRecord record;
    // Platform id 3 falls to the default case of GetOSVersion, so the Linux text is the bare
    // version, for example "6.1".
    record.PlatformId = 3;  // not one of the Windows families
    utsname name{};
    if (uname(&name) == 0) {
        // "6.1.0-18-amd64" splits into "6", "1" and "0-18-amd64". value() gives an empty text for
        // a missing part, and toUInt gives 0 for an empty or non-numeric one.
        const QStringList parts = QString::fromLatin1(name.release).split(QLatin1Char('.'));
        record.MajorVersion = parts.value(0).toUInt();
        // "6.1.0-18-amd64": the minor number is the digits that start the second part.
        QString minor = parts.value(1);
        qsizetype digits = 0;
        while (digits < minor.size() && minor[digits].isDigit())
            ++digits;
        record.MinorVersion = minor.left(digits).toUInt();
    }
    return record;
}

TCPUIDRecord ReadCPUID() {
    TCPUIDRecord record;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        record.Eax = eax;
        record.Ebx = ebx;
        record.Ecx = ecx;
        record.Edx = edx;
    }
#endif
    return record;
}

QString GetOSVersion(const TOSVersionRecord& record) {
    QString family;
    switch (record.PlatformId) {
        case 0:
            family = QStringLiteral("Windows 3.1");
            break;
        case 1:
            // Family 1 is named by its version: 4.10 and 5.0 give Windows 98, while 4.0 and any
            // 3.x give Windows 95.
            family =
                record.MajorVersion > 4 || (record.MajorVersion == 4 && record.MinorVersion > 0)
                    ? QStringLiteral("Windows 98")
                    : QStringLiteral("Windows 95");
            break;
        case 2:
            family = QStringLiteral("WindowsNT");
            break;
        default:
            break;
    }
    return family.trimmed() + QString::number(record.MajorVersion) + QLatin1Char('.') +
           QString::number(record.MinorVersion);
}

QString GetOSVersion() {
    return GetOSVersion(ReadOSVersion());
}

QString GetCPUID(const TCPUIDRecord& record) {
    QString text;
    for (quint32 word : {record.Eax, record.Ebx, record.Ecx, record.Edx})
        text += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0')).toUpper();
    return text;
}

QString GetCPUID() {
    return GetCPUID(ReadCPUID());
}
