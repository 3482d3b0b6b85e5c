#include "lyrics/lyric_settings_window.h"

#include "lyrics/lyrics.h"
#include "settings/settings_file.h"
#include "shell/dialogs.h"
#include "shell/form_builders.h"
#include "shell/forms.h"
#include "shell/save_report.h"

namespace lyrics {

namespace {

const Text kFolderSeparator = "/";
SaveReport settingsSaveReport("设置", "设置文件");

void fillFields() {
    LyricSettingsForm* window = lyricSettingsForm();
    if (!window)
        return;
    const settings::LyricSettings& current = settings();
    setCaption(window->编辑框1, current.folder);
    window->歌词颜色选择器->setColour(current.lyricColour);
    window->高亮歌词颜色选择器->setColour(current.highlightColour);
}

void browseForFolder() {
    LyricSettingsForm* window = lyricSettingsForm();
    if (!window)
        return;
    // Cancelling empties the box, as the user sees it: no folder chosen.
    Text folder = BrowseFolder("请选择文件夹", window);
    if ((window = lyricSettingsForm()))
        setCaption(window->编辑框1, folder);
}

void confirmSettings() {
    LyricSettingsForm* window = lyricSettingsForm();
    if (!window)
        return;
    Text folder = caption(window->编辑框1);
    // An empty box means no lyrics folder: "/" would send the search to the root.
    if (!folder.empty() && TextRight(folder, 1) != kFolderSeparator) {
        folder += kFolderSeparator;
        setCaption(window->编辑框1, folder);
    }
    const settings::LyricSettings chosen{folder, window->歌词颜色选择器->colour(),
                                         window->高亮歌词颜色选择器->colour()};
    // A failed save is told; the values still hold for this run.
    settingsSaveReport.finished(settings::saveSettings(chosen), settings::settingsFilePath());
    CloseForm(FormId::LyricSettings);
    applySettings(chosen); // stores them and recolours the lines
}

} // namespace

LyricSettingsForm::LyricSettingsForm(QWidget* owner)
    : Form(FormId::LyricSettings, owner, 390, 239) {
    setObjectName(u"设置窗口"_qs);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setTitle("设置");

    标签1 = label(this, "标签1", 4, 16, 92, 24, "指定歌词文件夹：");
    编辑框1 = edit(this, "编辑框1", 100, 15, 224, 25, {});
    浏览按钮 = button(this, "浏览按钮", 334, 17, 30, 20, "...");
    标签2 = label(this, "标签2", 4, 48, 384, 16,
                  "说明：歌词优先顺序是关联歌词 > 歌曲所在文件夹 > 指定歌词文件夹。");
    标签3 = label(this, "标签3", 32, 88, 56, 24, "歌词颜色：");
    歌词颜色选择器 = place(new ColourPicker(this), "歌词颜色选择器", 96, 88, 56, 24);
    标签4 = label(this, "标签4", 185, 88, 88, 24, "高亮歌词颜色：");
    高亮歌词颜色选择器 = place(new ColourPicker(this), "高亮歌词颜色选择器", 280, 88, 56, 24);
    确定按钮 = button(this, "确定按钮", 112, 155, 72, 25, "确定");
    取消按钮 = button(this, "取消按钮", 206, 155, 72, 25, "取消");
}

LyricSettingsForm* lyricSettingsForm() {
    return qobject_cast<LyricSettingsForm*>(form(FormId::LyricSettings));
}

void registerLyricSettingsHandlers() {
    setFormFactory(FormId::LyricSettings, [](QWidget* owner) {
        auto* window = new LyricSettingsForm(owner);
        QObject::connect(window->浏览按钮, &QPushButton::clicked, window, browseForFolder);
        QObject::connect(window->确定按钮, &QPushButton::clicked, window, confirmSettings);
        QObject::connect(window->取消按钮, &QPushButton::clicked, window,
                         [] { CloseForm(FormId::LyricSettings); });
        return window;
    });
    bindEvent(FormId::LyricSettings, Event::Created, [](const EventArgs&) { fillFields(); });
}

} // namespace lyrics
