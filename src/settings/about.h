#pragma once
// The about message of the lyrics window and the users' chat group page with its
// button on the main window.

#include "text/text.h"

class Form;

namespace settings {

Text aboutText();
// Modal, OK only; returns when the user has read it.
void showAbout();
// Opens the group-invitation page in the default browser.
void openGroupPage();
// Builds the main window's 按钮3, which opens the group page (the main window's panel
// builder).
void buildPanel(Form& window);

} // namespace settings
