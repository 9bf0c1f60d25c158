#pragma once
// What the install report says of the machine: the processor's identification registers and
// the operating system's version. The records can be given, so that the texts are testable for
// any machine; the functions without arguments read this one.

#include <QString>

struct TOSVersionRecord {
    quint32 PlatformId = 0;  // 0–2: the Windows families; anything else has no family name
    quint32 MajorVersion = 0;
    quint32 MinorVersion = 0;
};

struct TCPUIDRecord {
    quint32 Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;  // leaf 1
};

// This machine: on Linux the kernel's release (for example 6.1) with platform id 3.
TOSVersionRecord ReadOSVersion();
// Leaf 1 of the processor identification instruction; zeros where there is none.
TCPUIDRecord ReadCPUID();

// The family name and the version, for example "WindowsNT5.1", or "6.1" with no family.
QString GetOSVersion(const TOSVersionRecord& record);
QString GetOSVersion();
// The four words as 8 upper-case hexadecimal digits each, EAX first: 32 characters.
QString GetCPUID(const TCPUIDRecord& record);
QString GetCPUID();
