// Load and save times of a product tree of 20,000 nodes: categories four wide and five
// levels deep, products spread over the deepest categories, each bound to two style
// groups. Prints its figures; run it from any folder.
#include "bench/BenchSupport.h"
#include "bench/BenchTree.h"
#include "core/AppPaths.h"
#include "core/DBMgr.h"
#include "products/PdtStyleDao.h"
#include "products/ProductTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

double Ms(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    QString file;
    if (!OpenShippedCopy(dir.path(), &file))
        return 1;

    const int total = 20000;
    const int rounds = 5;
    {
        const QList<StyleInfo> groups = MakeBenchGroups();
        ProductTree seed;
        seed.CreateTreeView();
        seed.LoadTree();
        QElapsedTimer t;
        t.start();
        BuildBenchTree(seed, total, groups);
        const double build = Ms(t);
        t.restart();
        seed.SaveTree();
        std::printf("tree of %d nodes (%d style bindings)\n", seed.View->NodeCount() - 1, 2 * (total - 1364));
        std::printf("  build in memory      %9.1f ms\n", build);
        std::printf("  first save           %9.1f ms\n", Ms(t));
    }

    double loadSum = 0, loadMin = 1e18, copySum = 0, saveSum = 0, saveMin = 1e18;
    for (int r = 0; r < rounds; ++r) {
        ProductTree tree;
        tree.CreateTreeView();
        QElapsedTimer t;
        t.start();
        tree.LoadTree();
        const double load = Ms(t);
        loadSum += load;
        loadMin = std::min(loadMin, load);

        ProductTree frame;
        frame.CreateTreeView();
        t.restart();
        frame.CopyNodesFrom(tree);
        copySum += Ms(t);

        // A small edit, then the whole tree is written again.
        frame.MoveNodeDown(frame.RootNode->Child(0));
        t.restart();
        frame.SaveTree();
        const double save = Ms(t);
        saveSum += save;
        saveMin = std::min(saveMin, save);
    }
    std::printf("  load (one query)     %9.1f ms mean, %.1f ms best of %d\n", loadSum / rounds, loadMin, rounds);
    std::printf("  copy for a frame     %9.1f ms mean\n", copySum / rounds);
    std::printf("  whole-tree save      %9.1f ms mean, %.1f ms best of %d\n", saveSum / rounds, saveMin, rounds);
    FreeDBMgr();
    return 0;
}
