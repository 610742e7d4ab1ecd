// The removal question of the Bookmark command as a real message box.
#pragma once
#include "bookmarks/bookmarks.h"

// MessageBoxW with Yes, No and Cancel (no icon), owned by request.owner.
// A box that cannot be shown answers No: nothing is removed.
PromptAnswer AskYesNoCancel(const MessageRequest& request);
