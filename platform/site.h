#pragma once
// The game site every remote address starts with: the build's default, or the environment
// variable JOYPARLOR_SITE when it is set. Scheme and host, without a trailing "/".

#include <QString>

namespace platform {

QString SiteBaseUrl();

}  // namespace platform
