#include "appearance/skin.h"

#include "appearance/embedded_skin.h"
#include "appearance/skin_engine.h"
#include "shell/forms.h"

#include <QPointer>
#include <algorithm>
#include <vector>

namespace appearance {

namespace {

struct Skin {
    MemoryLibrary engine;
    std::shared_ptr<const Bytes> picture; // null: the windows' own background
    std::vector<QPointer<Form>> wearers;  // the windows dressed, while they exist
};
Skin skin;

} // namespace

void loadSkinEngine() {
    mapSkinEngine(skin.engine);
}

void attachBuiltInSkin() {
    std::span<const std::uint8_t> resource = builtInSkinResource();
    attachSkinResource(skin.engine, Bytes(resource.begin(), resource.end()), "", 0, 0, 0);
}

const MemoryLibrary& skinEngine() {
    return skin.engine;
}

bool showSkinPicture(const std::shared_ptr<const Bytes>& picture) {
    // The main window's own decoding is the judge, so a good picture is decoded once there.
    MainForm& main = mainForm();
    const std::shared_ptr<const Bytes> before = main.sharedBackgroundPicture();
    main.shareBackgroundPicture(picture);
    if (!main.showsBackgroundPicture()) {
        main.shareBackgroundPicture(before);
        return false;
    }
    skin.picture = picture;
    std::erase(skin.wearers, nullptr);
    for (Form* window : skin.wearers)
        if (window != &main)
            window->shareBackgroundPicture(picture);
    return true;
}

void dressWindow(Form& window) {
    if (!window.wearsSkin())
        return;
    std::erase(skin.wearers, nullptr);
    skin.wearers.emplace_back(&window);
    window.shareBackgroundPicture(skin.picture);
}

void releaseSkin() {
    skin.engine.destroy();
    skin.engine = MemoryLibrary();
    skin.picture = nullptr;
}

} // namespace appearance
