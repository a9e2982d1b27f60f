// 10,000 catalogued pictures of one folder renamed with a numbering template, as the batch rename's worker does it:
// each file renamed on disk and its catalogue row with it (aim: under 2 s). The names are made and checked before
// the timing starts, as the dialog does before the worker runs.

#include "BatchRenameNames.h"
#include "BenchCatalogue.h"
#include "CatalogLookups.h"
#include "FileSystem.h"
#include "PictureCatalog.h"
#include "SQLite3Cursor.h"
#include "StatusSettings.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr int kPictures = 10000;

void BM_BatchRename(benchmark::State& state)
{
    if (g_pictureExtensions.empty())
        g_pictureExtensions = {u".jpg", u".jpeg", u".png", u".gif", u".bmp", u".tif"};
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a new catalogue, since the pass before has renamed its pictures already.
        // Holding it by pointer lets it be destroyed at a chosen point, while the timer is
        // stopped.
        auto catalogue = std::make_unique<CBenchCatalogue>("mlt-bench-batch-rename");
        const CString folder = PathJoin(catalogue->Folder(), u"holiday");
        CreateFolder(folder);
        WritePictureFiles(folder + u"/", kPictures);
        QueueFolder(folder + u"/", kPictures, [](int) { return CString(u"2008-07-14"); });
        if (!ImportQueued()) {
            state.SkipWithError("import failed");
            break;
        }
        std::vector<int> pictureIds;
        std::vector<CString> names;
        // Ids and names are filled side by side, so one index stands for the same picture in
        // pictureIds, names and newNames; the plan below relies on that.
        for (CSQLite3Cursor row = g_mainCatalog->Query("select PIC_ID from PICTURE_INFO order by PIC_ID"); !row.AtEnd();
             row.Step()) {
            pictureIds.push_back(row.FieldInt(0));
            names.push_back(PathFileName(GetPicturePath(pictureIds.back())));
        }
        const std::vector<CString> newNames
            = MakeBatchRenameNames(names, {u"Holiday 2008 #", u"1", kCounterDigits, kCaseLowerExtension, kPictures});
        std::vector<PlannedRename> plan;
        std::vector<BatchRenameEntry> entries;
        for (size_t index = 0; index < pictureIds.size(); ++index) {
            plan.push_back({pictureIds[index], PathJoin(folder, names[index]), PathJoin(folder, newNames[index])});
            entries.push_back({pictureIds[index], plan.back().newPath});
        }
        if (CheckBatchRename(plan).problem != BatchRenameProblem::None) {
            state.SkipWithError("the names did not pass the checks");
            break;
        }
        std::vector<int> renamedIds;
        state.ResumeTiming();
        // The only work that is timed: the entries and the empty result vector are made before the
        // timer resumes.
        g_mainCatalog->RenamePictureFile(entries, &renamedIds);
        state.PauseTiming();
        // With fewer ids than entries the time would cover less work than the item count reports,
        // so the run ends as an error.
        if (renamedIds.size() != entries.size()) {
            state.SkipWithError("not every picture was renamed");
            break;
        }
        catalogue.reset();
        // The timer has to run again here, because the next pass opens with PauseTiming, which
        // expects it running.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPictures);
}
// Wall-clock time includes the waits for the disk, which processor time leaves out.
BENCHMARK(BM_BatchRename)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
