// The reader: opens a publication as the folia program does and prints "shown PAGE" when the
// window is up with its default leaf, then steps through the next STEPS leaves in reading order,
// printing "step MS PAGE" for each, and ends at once.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "browse/ly_browser_object.h"
#include "spine/ez_spine.h"
#include "ui/client_start.h"
#include "ui/page_scheme_handler.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_ui_reader PROJECT.ezp STEPS\n");
        return 2;
    }
    std::string project = argv[1];
    int steps = std::atoi(argv[2]);
    folia::ui::RegisterEngineSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    folia::ui::ClientStart start;
    if (!start.OpenProject(project)) return 1;
    folia::ui::frmClient* window = start.MainWindow();
    auto waitForPage = [&] {
        QEventLoop loop;
        auto c = QObject::connect(window, &folia::ui::frmClient::pageCompleted, &loop,
                                  [&](int index, const QString&) {
                                      if (index == 0) loop.quit();
                                  });
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        QObject::disconnect(c);
    };
    if (window->FirstPageMilliseconds() < 0) waitForPage();
    folia::lyBrowserObject* browser = window->DefaultBrowserObject();
    std::printf("shown %s\n", window->wbStandard(0)->CurrentAddress().c_str());
    std::fflush(stdout);

    folia::ezLeaves order = browser->SpineCurrent()->AllLeavesInOrder();
    long position = 0;
    for (const auto& leaf : order) {
        ++position;
        if (leaf.get() == browser->CurrentLeaf().get()) break;
    }
    for (int i = 0; i < steps; ++i) {
        folia::ezLeafPtr leaf = order.item(position + 1 + i);
        if (!leaf) break;
        QElapsedTimer clock;
        clock.start();
        browser->actionGoToThisLeaf(leaf, false);
        waitForPage();
        std::printf("step %lld %s\n", static_cast<long long>(clock.elapsed()),
                    window->wbStandard(0)->CurrentAddress().c_str());
        std::fflush(stdout);
    }
    std::_Exit(0);
}
