#include "lyrics/lyric_settings_window.h"

#include "lyrics/lyrics.h"
#include "settings/settings_file.h"
#include "shell/dialogs.h"
#include "shell/forms.h"
#include "shell/save_report.h"

namespace {

const Text kFolderSeparator = "/";
SaveReport settingsSaveReport("设置", "设置文件");

void fillFields() {
    LyricSettingsForm* window = lyricSettingsForm();
    if (!window)
        return;
    const LyricSettings& settings = lyricSettings();
    setCaption(window->编辑框1, settings.folder);
    window->歌词颜色选择器->setColour(settings.lyricColour);
    window->高亮歌词颜色选择器->setColour(settings.highlightColour);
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
    if (TextRight(folder, 1) != kFolderSeparator) {
        folder += kFolderSeparator;
        setCaption(window->编辑框1, folder);
    }
    const LyricSettings chosen{folder, window->歌词颜色选择器->colour(),
                               window->高亮歌词颜色选择器->colour()};
    // A failed save is told; the values still hold for this run.
    settingsSaveReport.finished(saveSettings(chosen), settingsFilePath());
    CloseForm(FormId::LyricSettings);
    applyLyricSettings(chosen); // stores them and recolours the lines
}

} // namespace

void registerLyricSettingsHandlers() {
    bindEvent(FormId::LyricSettings, {}, Event::Created, [](const EventArgs&) { fillFields(); });
    bindEvent(FormId::LyricSettings, "浏览按钮", Event::Click,
              [](const EventArgs&) { browseForFolder(); });
    bindEvent(FormId::LyricSettings, "确定按钮", Event::Click,
              [](const EventArgs&) { confirmSettings(); });
    bindEvent(FormId::LyricSettings, "取消按钮", Event::Click,
              [](const EventArgs&) { CloseForm(FormId::LyricSettings); });
}
