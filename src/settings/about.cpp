#include "settings/about.h"

#include "shell/dialogs.h"
#include "shell/form_builders.h"
#include "shell/forms.h"

namespace settings {

namespace {

const Text kContactNumber = "123456789";
const Text kGroupPage = "https://qm.qq.com/q/TovrikPlayers";

} // namespace

Text aboutText() {
    return Spaces(3) + "KelvoDunmar自动喊话助手，\r\n" +
           "支持MP3、wav、wma格式的音乐，拥有换肤功能\r\n" +
           "（图片直接作为皮肤），支持lrc歌词。\r\n" + "\r\n" + Spaces(16) + "QQ：" +
           kContactNumber;
}

void showAbout() {
    ShowMessage(aboutText(), MB_OK, "自动喊话Dunmar助手", nullptr);
}

void openGroupPage() {
    OpenUrl(kGroupPage);
}

void buildPanel(Form& window) {
    button(&window, "按钮3", 248, 352, 88, 24, "官方QQ群", openGroupPage);
}

} // namespace settings
