#pragma once
// Picture skins: any picture file becomes the windows' background, and may be kept as
// the default skin in the file "Tovrik图片" beside the executable.

namespace appearance {

// Start-up: shows the default skin on the main window when the file exists.
void showDefaultSkin();
// Installs the picture decoders and binds the skin label's handler.
void registerHandlers();

} // namespace appearance
