/*
 * Passes each request on to the showMessage call now installed.
 */
#include "base/message.h"

#include "base/platform.h"

int ShowMessage(const MessageRequest& request) {
    return Platform().showMessage(request);
}
