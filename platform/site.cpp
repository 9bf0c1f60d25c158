/*
 * Takes the site from JOYPARLOR_SITE, else the build default, trimmed.
 */
#include "platform/site.h"

#include <QByteArray>

namespace platform {

QString SiteBaseUrl() {
    const QByteArray fromEnvironment = qgetenv("JOYPARLOR_SITE");
    QString site = fromEnvironment.isEmpty() ? QStringLiteral(JOYPARLOR_DEFAULT_SITE)
                                             : QString::fromUtf8(fromEnvironment).trimmed();
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site;
}

}  // namespace platform
