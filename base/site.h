// The maker's web site: the link text of the About dialog, the caption of the
// refusal message and the start of the printed footer (SiteAddress), the home
// page, and the scheme and host in front of the update-check path.
#pragma once

inline const char16_t* SiteAddress() {
    return u"www.halvenet.example";
}
inline const char16_t* HomePageUrl() {
    return u"http://www.halvenet.example/";
}
inline const char16_t* UpdateCheckBase() {
    return u"http://www.halvenet.example";
}
