#include "appearance/skins.h"

#include "platform/paths/paths.h"
#include "platform/paths/program_folders.h"
#include "platform/picture/picture.h"
#include "shell/dialogs.h"
#include "shell/form_builders.h"
#include "shell/forms.h"
#include "text/files.h"

namespace appearance {

namespace {

// The skin label built last, and the open-file dialog it opens.
TransparentLabel* skinLabelBuilt = nullptr;
CommonDialog skinDialog;

Text defaultSkinPath() {
    return DataDirectory() + "/Tovrik图片";
}

void chooseSkin() {
    MainForm& main = mainForm();
    CommonDialog& dialog = skinDialog;
    dialog.type = 0;
    dialog.title = "打开图片文件";
    dialog.filter = "图片文件（*.bmp；*.jpg；*.gif）|*.bmp;*.jpg;*.gif";
    if (!OpenFileDialog(dialog, &main))
        return;
    const Text chosen = dialog.fileName;
    main.setBackgroundPicture(ReadWholeFile(chosen));
    if (Form* lyrics = form(FormId::Lyrics))
        lyrics->setBackgroundPicture(ReadWholeFile(chosen));
    if (ShowMessage("皮肤设置完成，是否设置为默认皮肤？", MB_YESNO, "询问：", &main) != ID_YES)
        return;
    // A picture that vanished while the question was open must not replace the default
    // skin with an empty file.
    if (FileExists(chosen) && paths::ensureDirectory(fsPath(DataDirectory())) == 0)
        // A default that cannot be written stays the old one; the chosen skin shows anyway.
        static_cast<void>(WriteWholeFile(defaultSkinPath(), ReadWholeFile(chosen)));
}

} // namespace

void showDefaultSkin() {
    Text path = defaultSkinPath();
    if (FileExists(path))
        mainForm().setBackgroundPicture(ReadWholeFile(path));
}

void registerHandlers() {
    setPictureDecoder([](const Bytes& bytes) { return decodePicture(bytes); });
}

void buildPanel(Form& window) {
    skinLabelBuilt = tlabel(&window, "换肤标签", 553, 4, 32, 16, "换肤");
    QObject::connect(skinLabelBuilt, &TransparentLabel::pressed, skinLabelBuilt, chooseSkin);
}

TransparentLabel* skinLabel() {
    return skinLabelBuilt;
}

} // namespace appearance
