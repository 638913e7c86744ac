// The product-tree frame over a tree of 20,000 nodes (categories four wide and five
// levels deep, products below the deepest ones, each bound to two style groups): the
// frame's Init, its Refresh after another frame saved the tree, and a search for the
// last node. Beside each figure its floor: the same work on the bare tree without the
// item model and the tree view. Medians of several rounds; run it from any folder.
#include "bench/BenchSupport.h"
#include "bench/BenchTree.h"
#include "core/CommonInfo.h"
#include "products/PdtStyleDao.h"
#include "products/ProductLists.h"
#include "products/ProductTree.h"
#include "products/ui/PdtTreeFrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double Ms(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !OpenShippedCopy(dir.path()))
        return 1;

    const int total = 20000;
    const int rounds = 9;
    {
        ProductTree seed;
        seed.CreateTreeView();
        seed.LoadTree();
        BuildBenchTree(seed, total, MakeBenchGroups());
        seed.SaveTree();
    }
    ProductTree& shared = GetCommonInfo()->GetProductTree();
    QString lastCode;
    shared.View->ForEach([&](PdtTreeNode* n) { lastCode = n->Data->PdtCode; });
    std::printf("tree of %d nodes below the root; the last node depth first: %s\n", shared.View->NodeCount() - 1,
                qPrintable(lastCode));

    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* reader = new TPdtTreeFrm(&host);
    layout->addWidget(reader);
    host.resize(250, 600);
    host.show();

    std::vector<double> init, initFloor, refresh, refreshFloor, search, searchFloor;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        reader->Init(true);
        app.processEvents();
        init.push_back(Ms(t));

        ProductTree bare;
        bare.CreateTreeView();
        t.restart();
        bare.CopyNodesFrom(shared);
        initFloor.push_back(Ms(t));

        // Another frame changes and saves the tree; the reader takes the new nodes.
        {
            TPdtTreeFrm editor;
            editor.Init(false);
            editor.SelectByPdtCode(QStringLiteral("200001"));
            editor.MoveNodeDown();
            if (editor.SaveTree() != TPdtTreeFrm::SaveResult::Saved)
                return 1;
        }
        t.restart();
        if (!reader->Refresh())
            return 1;
        app.processEvents();
        refresh.push_back(Ms(t));
        t.restart();
        bare.CopyNodesFrom(shared);
        refreshFloor.push_back(Ms(t));

        reader->Edit1->setText(lastCode);
        t.restart();
        if (!reader->Search())
            return 1;
        app.processEvents();
        search.push_back(Ms(t));
        t.restart();
        PdtTreeNode* found = nullptr;
        bare.View->ForEach([&](PdtTreeNode* n) {
            if (!found && n->Data->PdtCode == lastCode)
                found = n;
        });
        searchFloor.push_back(Ms(t));
        if (!found)
            return 1;
    }
    std::printf("medians of %d rounds          frame      floor (bare tree)\n", rounds);
    std::printf("  Init                    %9.1f ms %9.1f ms (copy of the shared nodes)\n", Median(init),
                Median(initFloor));
    std::printf("  Refresh after a save    %9.1f ms %9.1f ms (copy of the shared nodes)\n", Median(refresh),
                Median(refreshFloor));
    std::printf("  search for the last node%9.2f ms %9.2f ms (walk comparing codes)\n", Median(search),
                Median(searchFloor));
    reader->Done();
    FreeCommonInfo();
    FreeDBMgr();
    return 0;
}
