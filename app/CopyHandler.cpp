#include "CopyHandler.h"

#include <QLabel>

#include "MainControls.h"
#include "EditorControl.h"
#include "TextOps.h"
#include "TextQt.h"
#include "UserDialogs.h"

void CopyHandler::copyPattern() {
    if (compareText(c_.超级编辑框1->text(), Text()) == 0) {
        dialogs_.message(QStringLiteral("复制个猫猫！！内容都没！"), MessageIcon::None);
        return;
    }
    // The editor's own text, so that nothing the code page lacks turns into "?".
    dialogs_.setClipboardText(c_.超级编辑框1->rawText());
    c_.透明标签_提示->setText(QStringLiteral("复制成功！"));
}

void CopyHandler::copyCode() {
    if (compareText(c_.超级编辑框4->text(), Text()) == 0) {
        return;
    }
    dialogs_.setClipboardText(toQString(c_.超级编辑框4->text()));
}
