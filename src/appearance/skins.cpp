#include "appearance/skins.h"

#include "appearance/skin.h"
#include "platform/paths/paths.h"
#include "platform/paths/program_folders.h"
#include "platform/picture/picture.h"
#include "shell/dialogs.h"
#include "shell/form_builders.h"
#include "shell/forms.h"
#include "shell/notes.h"
#include "text/files.h"

#include <memory>

namespace appearance {

namespace {

constexpr const char* kSkinLabelName = "换肤标签";

Text defaultSkinPath() {
    return DataDirectory() + "/Tovrik图片";
}

// The dialog's one entry lists every kind the decoders read.
Text skinFilter() {
    Text shown, patterns;
    for (const char* pattern : pictureFilePatterns()) {
        shown += (shown.empty() ? "" : "；") + Text(pattern);
        patterns += (patterns.empty() ? "" : ";") + Text(pattern);
    }
    return "图片文件（" + shown + "）|" + patterns;
}

// Why a picture file cannot be shown, as the user is told.
Text pictureFaultText(PictureFault fault) {
    switch (fault) {
    case PictureFault::NotAPicture:
        return "它不是 BMP、JPEG、PNG 或 GIF 图片";
    case PictureFault::Damaged:
        return "图片已损坏或不完整";
    case PictureFault::TooLarge:
        return "图片太大（超过 " + ToText(kMaxPicturePixels / 10000) + " 万像素）";
    case PictureFault::None:
        break;
    }
    return {};
}

// Reads the picture file whole into `bytes`; returns why it is no skin, "" when read.
Text readSkin(const Text& path, Bytes& bytes) {
    int code = 0;
    switch (ReadFile(path, bytes, 0, &code)) {
    case ReadError::None:
        break;
    case ReadError::NotAFile:
        return "它不是文件（是文件夹或设备）";
    case ReadError::Missing:
        return "文件不存在";
    default:
        return "文件无法读取：" + ErrorText(code);
    }
    if (bytes.empty())
        return "文件是空的";
    return {};
}

// Shows the bytes on the windows if the main window can decode them, and returns "";
// else the windows go on showing what they showed, and the reason is returned.
Text showSkin(const std::shared_ptr<const Bytes>& bytes) {
    if (showSkinPicture(bytes))
        return {};
    return pictureFaultText(readPicture(*bytes).fault);
}

void chooseSkin() {
    MainForm& main = mainForm();
    CommonDialog dialog;
    dialog.type = 0;
    dialog.title = "打开图片文件";
    dialog.filter = skinFilter();
    if (!OpenFileDialog(dialog, &main))
        return;
    const Text chosen = dialog.fileName;
    Bytes read;
    Text fault = readSkin(chosen, read);
    const auto bytes = std::make_shared<const Bytes>(std::move(read));
    if (fault.empty())
        fault = showSkin(bytes);
    if (!fault.empty()) {
        ShowMessage("无法用作皮肤：" + chosen + "\r\n" + fault + "。皮肤和默认皮肤都没有改变。",
                    MB_EXCLAMATION, "错误！", &main);
        return;
    }
    if (ShowMessage("皮肤设置完成，是否设置为默认皮肤？", MB_YESNO, "询问：", &main) != ID_YES)
        return;
    // The default skin becomes the picture shown, as it was read; a picture that
    // vanished while the question was open leaves the old default alone.
    if (FileExists(chosen) && paths::ensureDirectory(fsPath(DataDirectory())) == 0)
        // A default that cannot be written stays the old one; the chosen skin shows anyway.
        static_cast<void>(WriteWholeFile(defaultSkinPath(), *bytes));
}

} // namespace

void showDefaultSkin() {
    const Text path = defaultSkinPath();
    if (!FileExists(path))
        return;
    Bytes read;
    Text fault = readSkin(path, read);
    if (fault.empty())
        fault = showSkin(std::make_shared<const Bytes>(std::move(read)));
    // A note, not a box that waits for an answer: the program may be started unattended,
    // and it goes on as if the file were not there.
    if (!fault.empty())
        ShowNote("默认皮肤无法显示（" + fault + "），本次使用内置皮肤：" + path);
}

void registerHandlers() {
    setPictureDecoder([](const Bytes& bytes, QSize fit) { return decodePicture(bytes, fit); });
    setFormDresser(dressWindow);
}

void buildPanel(Form& window) {
    TransparentLabel* label = tlabel(&window, kSkinLabelName, 553, 4, 32, 16, "换肤");
    QObject::connect(label, &TransparentLabel::pressed, label, chooseSkin);
}

TransparentLabel* skinLabel() {
    Form* main = form(FormId::Main);
    return main ? main->findChild<TransparentLabel*>(toQt(kSkinLabelName)) : nullptr;
}

} // namespace appearance
