/*
 * Reads the replace inputs from the main window and the replacement editor, shows previews and
 * failures in the replace window, and carries out its two buttons. runStarted and showFailure
 * clear current_, and showPreview sets it. isCurrent also requires that the preview's
 * sourceRevision equals the source editor's present revision. updateButtons enables 应用到源文本 and
 * 复制结果 only then.
 */
#include "ReplaceWindowView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "EditorControl.h"
#include "MainControls.h"
#include "PreviewHighlight.h"
#include "TextDocument.h"
#include "UserDialogs.h"

ReplaceWindowView::ReplaceWindowView(const MainControls& main, const Controls& controls,
                                     UserDialogs& dialogs)
    : main_(main), c_(controls), dialogs_(dialogs) {
    updateButtons();
}

ReplaceView::Inputs ReplaceWindowView::readInputs() const {
    Inputs in;
    in.pattern = main_.超级编辑框1->plainText();
    in.caseSensitive = main_.选择框2->isChecked();
    in.replaceQuotes = main_.选择框1->isChecked();
    in.replacement = c_.replacement->plainText();
    in.source = main_.超级编辑框2->plainText();
    in.sourceRevision = main_.超级编辑框2->contentRevision();
    return in;
}

QString ReplaceWindowView::patternText() const {
    return main_.超级编辑框1->plainText();
}

std::shared_ptr<const ReplacePreview> ReplaceWindowView::showPreview(
    std::shared_ptr<const ReplacePreview> preview) {
    // The text is shared, not copied, and the view keeps its place.
    const int top = c_.preview->topLine();
    if (preview->prepared) {
        c_.preview->document().resetPreparedText(preview->replacement.text, preview->lineBreaks);
    } else {
        c_.preview->document().resetText(preview->replacement.text);
    }
    c_.preview->setTopLine(top);
    c_.highlight->setPreview(preview);
    // For example "替换 12 处 · 35 ms".
    c_.count->setText(QStringLiteral("替换 %1 处 · %2 ms")
                          .arg(preview->replacement.count())
                          .arg(preview->elapsed.count()));
    // A detail left by an earlier failure is cleared from the tooltip.
    c_.count->setToolTip(QString());
    // The new preview becomes preview_ and the previous one goes back to the caller, so it is
    // released there rather than here.
    std::swap(preview_, preview);
    current_ = true;
    updateButtons();
    return preview;
}

void ReplaceWindowView::showFailure(const QString& text, const QString& detail) {
    c_.count->setText(text);
    c_.count->setToolTip(detail);
    current_ = false;
    updateButtons();
}

void ReplaceWindowView::runStarted() {
    current_ = false;
    updateButtons();
}

bool ReplaceWindowView::isCurrent() const {
    return current_ && preview_ && preview_->sourceRevision == main_.超级编辑框2->contentRevision();
}

void ReplaceWindowView::updateButtons() {
    // Apply needs at least one replacement; copy is enabled even with none.
    c_.apply->setEnabled(isCurrent() && preview_->replacement.count() > 0);
    c_.copy->setEnabled(isCurrent());
}

void ReplaceWindowView::applyToSource() {
    if (!isCurrent() || preview_->replacement.count() == 0) {
        return;
    }
    EditorControl& source = *main_.超级编辑框2;
    const SourceEdit edit = sourceEdit(preview_->replacement, source.document().length());
    const int top = source.topLine();
    const Replacement& r = preview_->replacement;
    // Anchor and caret are mapped through the replacement before the document changes, since only
    // then do they still refer to the text the preview was made from.
    const auto anchor = static_cast<int>(r.mapPosition(source.anchor()));
    const auto position = static_cast<int>(r.mapPosition(source.cursorPosition()));
    // One replace call, so the whole change undoes as one step.
    source.document().replace(static_cast<int>(edit.position), static_cast<int>(edit.removed),
                              edit.text);
    source.setSelection(anchor, position);
    source.setTopLine(top);
}

void ReplaceWindowView::copyResult() {
    if (isCurrent()) {
        dialogs_.setClipboardText(preview_->replacement.text);
    }
}
