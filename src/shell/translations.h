#pragma once
// Qt's own texts (the buttons of file dialogs and message boxes, the context menus of
// edit boxes) in Chinese, whatever the user's locale: the interface is Chinese
// throughout.

// Installs Qt's zh_CN translations into the application once; false when they are not
// installed on this machine (Qt then speaks English).
bool installChineseTranslations();
