// The bare engine: a QWebEngineView program that shows a page and then loads further pages one
// after another. Prints "shown" when the first page has loaded and "step MS" for each further
// page, then ends at once.

#include <QApplication>
#include <QElapsedTimer>
#include <QUrl>
#include <QWebEngineView>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ui_bare PAGE [PAGE...]\n");
        return 2;
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(1024, 720);
    view.show();
    int next = 1;
    bool first = true;
    QElapsedTimer step;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) {
        if (first) {
            first = false;
            std::printf("shown\n");
        } else {
            std::printf("step %lld\n", static_cast<long long>(step.elapsed()));
        }
        std::fflush(stdout);
        if (next >= argc) std::_Exit(0);
        step.start();
        view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[next++])));
    });
    view.load(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[next++])));
    return QApplication::exec();
}
