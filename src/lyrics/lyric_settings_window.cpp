#include "lyrics/lyric_settings_window.h"

#include "lyrics/lyric_display.h"
#include "settings/settings_file.h"
#include "shell/dialogs.h"
#include "shell/forms.h"
#include "shell/globals.h"

namespace {

const Text kFolderSeparator = "/";

void fillFields() {
    LyricSettingsForm* window = lyricSettingsForm();
    if (!window)
        return;
    setCaption(window->编辑框1, g_lyricFolder);
    window->歌词颜色选择器->setColour(g_lyricColour);
    window->高亮歌词颜色选择器->setColour(g_highlightColour);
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
    g_lyricColour = window->歌词颜色选择器->colour();
    g_highlightColour = window->高亮歌词颜色选择器->colour();
    Text folder = caption(window->编辑框1);
    if (TextRight(folder, 1) != kFolderSeparator) {
        folder += kFolderSeparator;
        setCaption(window->编辑框1, folder);
    }
    g_lyricFolder = folder;
    saveSettings();
    CloseForm(FormId::LyricSettings);
    applyLyricColours(g_lyricColour, g_highlightColour);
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
