#include "services/swf_association.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSet>

// The icon lives in this static library's resources: they are registered by hand, once.
static void initIconResource() {
    static const bool done = [] {
        Q_INIT_RESOURCE(program_icon);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

const QString kDesktopId = QStringLiteral("joyparlor.desktop");
const QString kFlashType = QStringLiteral("application/vnd.adobe.flash.movie");
// The Flash type's older name: a glob or a default under it counts as the Flash type.
const QString kFlashAlias = QStringLiteral("application/x-shockwave-flash");
const QString kSwfGlob = QStringLiteral("*.swf");
const QString kDefaultGroup = QStringLiteral("Default Applications");
const QString kAddedGroup = QStringLiteral("Added Associations");
// update-mime-database takes well under a second; a hung one is given up after this.
constexpr int kMimeUpdateMs = 60000;

bool isFlashType(const QString& type) {
    return type == kFlashType || type == kFlashAlias;
}

// An XDG folder from the environment; relative or missing values give the fallback.
QString xdgDir(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
}

QString dataHome() {
    return xdgDir("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QString configHome() {
    return xdgDir("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
}

// The user's data folder first, then the system's.
QStringList dataDirs() {
    QStringList system;
    const QStringList listed = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'));
    for (const QString& dir : listed) {
        if (QDir::isAbsolutePath(dir))
            system << QDir::cleanPath(dir);
    }
    if (system.isEmpty())
        system = QStringList{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return QStringList{dataHome()} + system;
}

QString desktopEntryPath() {
    return dataHome() + QStringLiteral("/applications/") + kDesktopId;
}

QString mimeAppsPath() {
    return configHome() + QStringLiteral("/mimeapps.list");
}

// Writes the whole file or leaves the old one, making its folder first.
bool writeFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

// The file's bytes; empty when it does not exist. False when it exists but cannot be read.
bool readFile(const QString& path, QByteArray& bytes) {
    bytes.clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

// A string value as a key file holds it: backslashes doubled, line breaks and tabs escaped.
QString escapeValue(const QString& text) {
    QString value;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else
            value += c;
    }
    return value;
}

// The program as the first word of an Exec line: in double quotes, with `"`, `` ` ``, `$` and
// `\` escaped by a backslash; then escaped as a string value, and every `%` doubled so that it
// is not taken for a field code.
QString execProgram(const QString& programPath) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return escapeValue(quoted).replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QByteArray desktopEntry(const QString& programPath) {
    // No MimeType key: the association lives in mimeapps.list alone, so that taking it away
    // there leaves nothing that still names us.
    const QString text = QStringLiteral(
                             "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=咕嘟小游戏\n"
                             "Comment=玩 Flash 小游戏\n"
                             "Exec=%1 %f\n"
                             "Icon=joyparlor\n"
                             "Terminal=false\n"
                             "Categories=Game;\n")
                             .arg(execProgram(programPath));
    return text.toUtf8();
}

QByteArray mimePackage() {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"%1\">\n"
               "    <comment>Flash movie</comment>\n"
               "    <comment xml:lang=\"zh_CN\">Flash 动画</comment>\n"
               "    <alias type=\"%2\"/>\n"
               "    <glob pattern=\"%3\"/>\n"
               "  </mime-type>\n"
               "</mime-info>\n")
        .arg(kFlashType, kFlashAlias, kSwfGlob)
        .toUtf8();
}

// Rebuilds the user's MIME database from its packages; a missing or failing tool is ignored
// (the package is then read the next time anything rebuilds the database).
void updateMimeDatabase(const QString& mimeDir) {
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("update-mime-database"), QStringList{mimeDir});
    if (process.waitForStarted() && !process.waitForFinished(kMimeUpdateMs)) {
        process.kill();
        process.waitForFinished();
    }
}

bool installIcon() {
    QFile icon(ProgramIconPath());
    if (!icon.open(QIODevice::ReadOnly))
        return false;
    return writeFile(dataHome() + QStringLiteral("/icons/hicolor/128x128/apps/joyparlor.png"),
                     icon.readAll());
}

// A key file edited line by line: every line that is not changed stays as it was, comments,
// blank lines and other groups included. Keys are found in the first group of their name.
class TKeyFileLines {
  public:
    explicit TKeyFileLines(const QByteArray& bytes) {
        lines_ = bytes.split('\n');
        // A final line break leaves an empty last piece.
        finalBreak_ = bytes.endsWith('\n');
        if (finalBreak_ || bytes.isEmpty())
            lines_.removeLast();
    }

    QByteArray bytes() const {
        QByteArray bytes = lines_.join('\n');
        if (finalBreak_)
            bytes += '\n';
        return bytes;
    }
    bool changed() const { return changed_; }

    QString value(const QString& group, const QString& key) const {
        const qsizetype line = find(group, key);
        if (line < 0)
            return {};
        const QByteArray& text = lines_[line];
        return QString::fromUtf8(text.mid(text.indexOf('=') + 1).trimmed());
    }

    void setValue(const QString& group, const QString& key, const QString& value) {
        const QByteArray line = key.toUtf8() + '=' + value.toUtf8();
        const qsizetype at = find(group, key);
        if (at >= 0) {
            if (lines_[at] != line) {
                lines_[at] = line;
                changed_ = true;
            }
            return;
        }
        const qsizetype header = findGroup(group);
        if (header < 0) {
            // A new group at the end, set off by a blank line.
            if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
                lines_.append(QByteArray());
            lines_.append('[' + group.toUtf8() + ']');
            lines_.append(line);
            finalBreak_ = true;
        } else {
            // After the group's last line that is not blank.
            qsizetype end = header + 1;
            while (end < lines_.size() && groupName(lines_[end]).isNull())
                ++end;
            while (end > header + 1 && lines_[end - 1].trimmed().isEmpty())
                --end;
            if (end == lines_.size())
                finalBreak_ = true;
            lines_.insert(end, line);
        }
        changed_ = true;
    }

    // Removes the key wherever the group holds it.
    void remove(const QString& group, const QString& key) {
        for (qsizetype at = find(group, key); at >= 0; at = find(group, key)) {
            lines_.removeAt(at);
            changed_ = true;
        }
    }

  private:
    // The group a header line opens; a null array for any other line.
    static QByteArray groupName(const QByteArray& line) {
        const QByteArray text = line.trimmed();
        if (text.startsWith('[') && text.endsWith(']'))
            return text.mid(1, text.size() - 2);
        return {};
    }

    qsizetype findGroup(const QString& group) const {
        const QByteArray name = group.toUtf8();
        for (qsizetype at = 0; at < lines_.size(); ++at) {
            if (groupName(lines_[at]) == name)
                return at;
        }
        return -1;
    }

    // The line holding the key in a group of that name; -1 when none does.
    qsizetype find(const QString& group, const QString& key) const {
        const QByteArray groupWanted = group.toUtf8();
        const QByteArray keyWanted = key.toUtf8();
        bool inGroup = false;
        for (qsizetype at = 0; at < lines_.size(); ++at) {
            const QByteArray& line = lines_[at];
            const QByteArray name = groupName(line);
            if (!name.isNull()) {
                inGroup = name == groupWanted;
                continue;
            }
            const qsizetype equals = line.indexOf('=');
            if (inGroup && !line.trimmed().startsWith('#') && equals > 0 &&
                line.left(equals).trimmed() == keyWanted)
                return at;
        }
        return -1;
    }

    QByteArrayList lines_;
    bool finalBreak_ = false;
    bool changed_ = false;
};

// The entries of a ';'-separated list value, and the value of a list.
QStringList listEntries(const QString& value) {
    QStringList entries;
    for (const QString& entry : value.split(QLatin1Char(';'))) {
        if (!entry.trimmed().isEmpty())
            entries << entry.trimmed();
    }
    return entries;
}

QString listValue(const QStringList& entries) {
    return entries.join(QLatin1Char(';')) + QLatin1Char(';');
}

// Makes our desktop entry the type's default application and one of its added associations.
bool associate(const QString& type) {
    const QString path = mimeAppsPath();
    QByteArray bytes;
    if (!readFile(path, bytes))
        return false;
    TKeyFileLines list(bytes);
    list.setValue(kDefaultGroup, type, kDesktopId);
    QStringList added = listEntries(list.value(kAddedGroup, type));
    if (!added.contains(kDesktopId)) {
        added.prepend(kDesktopId);
        list.setValue(kAddedGroup, type, listValue(added));
    }
    return writeFile(path, list.bytes());
}

}  // namespace

QString ProgramIconPath() {
    initIconResource();
    return QStringLiteral(":/icons/joyparlor.png");
}

QString GlobMimeType(const QString& glob, const QStringList& dataDirs) {
    // Types whose globs a more important folder has taken back.
    QSet<QString> hidden;
    for (const QString& dir : dataDirs) {
        QFile file(dir + QStringLiteral("/mime/globs2"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString best;
        int bestWeight = -1;
        QSet<QString> noGlobs;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList fields = line.split(QLatin1Char(':'));
            bool isNumber = false;
            const int weight = fields[0].toInt(&isNumber);
            if (fields.size() < 3 || !isNumber)
                continue;
            const QString& type = fields[1];
            const QString& pattern = fields[2];
            if (pattern == QStringLiteral("__NOGLOBS__")) {
                noGlobs.insert(type);
                continue;
            }
            const bool caseSensitive =
                fields.size() > 3 &&
                fields[3].split(QLatin1Char(',')).contains(QStringLiteral("cs"));
            if (hidden.contains(type) ||
                pattern.compare(glob, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
                continue;
            if (weight > bestWeight) {
                best = type;
                bestWeight = weight;
            }
        }
        if (!best.isEmpty())
            return best;
        hidden.unite(noGlobs);
    }
    return {};
}

bool TSysCommon::AssignSwfFile(const QString& programPath) {
    // The .swf files' type: ours to define when nobody has, left alone when it is not Flash.
    QString type = GlobMimeType(kSwfGlob, dataDirs());
    if (type.isEmpty()) {
        const QString mimeDir = dataHome() + QStringLiteral("/mime");
        if (!writeFile(mimeDir + QStringLiteral("/packages/joyparlor-swf.xml"), mimePackage()))
            return false;
        updateMimeDatabase(mimeDir);
        type = kFlashType;
    } else if (!isFlashType(type)) {
        return false;
    }

    // Without the icon the entry still opens the files.
    installIcon();

    return writeFile(desktopEntryPath(), desktopEntry(programPath)) && associate(type);
}

void TSysCommon::UnassignSwfFile(const QString& text) {
    if (!QFileInfo::exists(desktopEntryPath()))
        return;
    const QString path = mimeAppsPath();
    QByteArray bytes;
    if (!readFile(path, bytes))
        return;
    TKeyFileLines list(bytes);
    if (text.isEmpty()) {
        for (const QString& type : {kFlashType, kFlashAlias}) {
            list.remove(kDefaultGroup, type);
            QStringList added = listEntries(list.value(kAddedGroup, type));
            if (added.removeAll(kDesktopId) == 0)
                continue;
            if (added.isEmpty())
                list.remove(kAddedGroup, type);
            else
                list.setValue(kAddedGroup, type, listValue(added));
        }
    } else {
        // The text becomes the default under the name *.swf goes by; a default under the other
        // name would compete with it.
        const QString found = GlobMimeType(kSwfGlob, dataDirs());
        const QString type = isFlashType(found) ? found : kFlashType;
        list.setValue(kDefaultGroup, type, escapeValue(text));
        list.remove(kDefaultGroup, type == kFlashType ? kFlashAlias : kFlashType);
    }
    if (list.changed())
        writeFile(path, list.bytes());
}
