#pragma once
// The about message of the lyrics window and the users' chat group page.

#include "text/text.h"

namespace settings {

Text aboutText();
// Modal, OK only; returns when the user has read it.
void showAbout();
// Opens the group-invitation page in the default browser.
void openGroupPage();
// Binds the main window's 按钮3 to openGroupPage.
void registerHandlers();

} // namespace settings
