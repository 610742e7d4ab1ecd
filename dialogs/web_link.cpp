/*
 * Passes addresses to the platform's shell call. The update address is built in a local buffer
 * first, and when it does not fit, nothing is opened and nothing is reported.
 */
#include "dialogs/web_link.h"

#include "base/platform.h"
#include "base/site.h"
#include "dialogs/update_url.h"

void OpenLink(void* owner, const char16_t* url) {
    if (!url) return;
    ShellOpenRequest request;
    request.verb = u"Open";
    request.file = url;
    request.owner = owner;
    // Zero would be SW_HIDE, which a freshly started browser may honour.
    request.showCommand = 1;  // SW_SHOWNORMAL
    Platform().openShell(request);
}

void OpenHomePage(void* owner) {
    OpenLink(owner, HomePageUrl());
}

void CheckForUpdates(void* owner) {
    char16_t url[kUpdateUrlUnits];
    if (BuildUpdateUrl(UpdateCheckBase(), url, kUpdateUrlUnits)) OpenLink(owner, url);
}
