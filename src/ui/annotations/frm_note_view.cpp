#include "ui/annotations/frm_note_view.h"

#include <QCloseEvent>
#include <QDate>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

#include "annotations/usg_usr_sig.h"

namespace folia::ui {

namespace {

usgNote* FindNote(int32_t id) {
    usgUsrSig* signature = CurrentUserSignature();
    return signature ? signature->Notes().item(id) : nullptr;
}

// Entries keep their lines separated by CR LF; the text box by LF.
QString ShownText(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
std::string StoredText(const QString& text) {
    QString stored = text;
    stored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return stored.replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString();
}

// The entry the window shows and writes: entry 1, else the note's first entry (notes written
// elsewhere may number their entries otherwise).
usgNoteEntry* ShownEntry(usgNote& note) {
    if (usgNoteEntry* first = note.NoteEntries().item(1)) return first;
    return note.NoteEntries().Count() > 0 ? &*note.NoteEntries().begin() : nullptr;
}

bool IsBlankText(const QString& text) {
    return text.trimmed().isEmpty();
}

}  // namespace

frmNoteView::frmNoteView(QWidget* parent)
    : QWidget(parent, Qt::Tool), text_(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmNoteView"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    text_->setObjectName(QStringLiteral("txtNote"));
    text_->setAccessibleName(tr("Note"));
    // The text box fills the window's inside whatever its size.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_);
    resize(260, 180);
}

void frmNoteView::zelLaunchNote(int32_t noteID, long left, long top) {
    if (isVisible()) close();
    noteID_ = noteID;
    usgNote* note = FindNote(noteID);
    const usgNoteEntry* entry = note ? ShownEntry(*note) : nullptr;
    if (entry) {
        text_->setPlainText(ShownText(entry->Text));
        QDate date(entry->EntryDate.Year, entry->EntryDate.Month, entry->EntryDate.Day);
        setWindowTitle(tr("Note Made On %1").arg(QLocale().toString(date, QLocale::ShortFormat)));
    } else {
        text_->clear();
        setWindowTitle(tr("New Note"));
    }
    QTextCursor caret = text_->textCursor();
    caret.movePosition(QTextCursor::End);
    text_->setTextCursor(caret);
    wasActive_ = false;
    move(static_cast<int>(left), static_cast<int>(top));
    show();
    raise();
    activateWindow();
    text_->setFocus(Qt::ActiveWindowFocusReason);
}

void frmNoteView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // Losing the focus closes the window (once it has had it).
        if (isActiveWindow()) {
            wasActive_ = true;
        } else if (wasActive_ && isVisible()) {
            // Most often a click elsewhere, which is not meant to do more than close it.
            closed_.start();
            close();
        }
    }
    QWidget::changeEvent(event);
}

void frmNoteView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmNoteView::closeEvent(QCloseEvent* event) {
    WriteBack();
    wasActive_ = false;
    event->accept();
}

bool frmNoteView::JustClosed() const {
    return isVisible() || (closed_.isValid() && closed_.elapsed() < kJustClosedMs);
}

void frmNoteView::WriteBack() {
    usgNote* note = FindNote(noteID_);
    if (!note) return;  // deleted meanwhile
    std::string text = StoredText(text_->toPlainText());
    if (usgNoteEntry* entry = ShownEntry(*note)) {
        if (entry->Text == text) return;
        entry->Text = text;
    } else if (IsBlankText(text_->toPlainText())) {
        // A new note left empty (a stray click in note mode) is not kept.
        if (usgUsrSig* signature = CurrentUserSignature()) signature->Notes().Remove(noteID_);
        if (discarded_) discarded_();
    } else {
        note->NoteEntries().Add("all", usgDateTime::Now(), text, 0);
    }
    if (changed_) changed_();
}

}  // namespace folia::ui
