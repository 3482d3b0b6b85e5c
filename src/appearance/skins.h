#pragma once
// Picture skins: any picture file becomes the windows' background, and may be kept as
// the default skin in the file "Tovrik图片" beside the executable.

class Form;
class TransparentLabel;

namespace appearance {

// Start-up: shows the default skin on the windows when the file exists. A file that is
// no picture the windows can show is told once, in a note (no box that waits), and the
// windows keep their own background.
void showDefaultSkin();
// Installs the picture decoders, and the dresser that gives each window wearing the skin
// the current picture.
void registerHandlers();
// Builds the main window's 换肤标签, whose press lets the user choose a skin (the main
// window's panel builder), and the label in the main window (nullptr without one).
void buildPanel(Form& window);
TransparentLabel* skinLabel();

} // namespace appearance
