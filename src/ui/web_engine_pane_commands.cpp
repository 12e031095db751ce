// The pane's commands: print, print preview, page setup, copy, select all and find.
#include <QEventLoop>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "ui/find_bar.h"
#include "ui/web_engine_pane.h"

namespace folia::ui {

namespace {

// The printer and the output file chosen last, offered again by every print of the session.
struct LastPrint {
    QString printerName;
    QString outputFile;
};

LastPrint& LastPrintChoice() {
    static LastPrint last;
    return last;
}

}  // namespace

void WebEnginePane::Print() {
    QPrinter printer;
    if (pageLayout_.isValid()) printer.setPageLayout(pageLayout_);
    LastPrint& last = LastPrintChoice();
    if (!last.printerName.isEmpty()) printer.setPrinterName(last.printerName);
    if (!last.outputFile.isEmpty()) printer.setOutputFileName(last.outputFile);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    last.printerName = printer.printerName();
    last.outputFile = printer.outputFileName();
    PrintPage(&printer);
}

void WebEnginePane::PrintPage(QPrinter* printer) {
    // The page's background colour shows through on paper too; the page itself covers it on
    // the screen, which does not change.
    const QColor screen = page()->backgroundColor();
    page()->setBackgroundColor(Qt::white);
    QEventLoop loop;
    connect(this, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
    print(printer);
    loop.exec();
    page()->setBackgroundColor(screen);
}

void WebEnginePane::PrintPreview() {
    QPrintPreviewDialog preview(this);
    if (pageLayout_.isValid()) preview.printer()->setPageLayout(pageLayout_);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { PrintPage(printer); });
    preview.exec();
    setFocus();
}

bool WebEnginePane::ExecWB(int command) {
    switch (command) {
        case 6:
            Print();
            return true;
        case 8: {
            QPrinter printer;
            if (pageLayout_.isValid()) printer.setPageLayout(pageLayout_);
            QPageSetupDialog dialog(&printer, this);
            if (dialog.exec() == QDialog::Accepted) pageLayout_ = printer.pageLayout();
            return true;
        }
        case 12:
            // The engine's edit commands act on the focused page.
            setFocus();
            triggerPageAction(QWebEnginePage::Copy);
            return true;
        case 17:
            setFocus();
            RunScript(QStringLiteral(
                "(function(){if(document.body)"
                "window.getSelection().selectAllChildren(document.body);return 1;})()"));
            return true;
        default:
            return false;
    }
}

void WebEnginePane::ShowFind() {
    if (!findBar_) findBar_ = new FindBar(this);
    findBar_->Open();
    emit findRequested();
}

}  // namespace folia::ui
