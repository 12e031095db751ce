#pragma once
// The results page the database benchmarks render: five records of a table of agents, as the
// reader renders a result window.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "bench_timing.h"
#include "dbpages/ez_recordset.h"
#include "dbpages/ez_result.h"
#include "dbpages/ezc_object.h"
#include "dbpages/ezdb.h"
#include "support/files.h"

namespace folia::bench {

inline const char* kResultsPage = R"(<html><head><title>Agents</title></head><body>
<div id="ezParentRepeat"><p><b id="cName">name</b> in <span id="cTown">town</span>,
<span id="cFee">fee</span> <span id="cParking">parking</span> <span id="cOpened">date</span></p></div>
</body></html>)";

inline const char* kResultsDefinition = R"(<?xml version="1.0"?><ezHTMLResultsPage>
<AssociatedHTMLfileName>results.htm</AssociatedHTMLfileName><EZDBid>1</EZDBid><ezResultCells>
<EZRC><id>cName</id><AssocEZDBF>Name</AssocEZDBF><iHeight>0</iHeight><iWidth>0</iWidth><iMAR>False</iMAR><iicell>False</iicell></EZRC>
<EZRC><id>cTown</id><AssocEZDBF>Town</AssocEZDBF><iHeight>0</iHeight><iWidth>0</iWidth><iMAR>False</iMAR><iicell>False</iicell></EZRC>
<EZRC><id>cFee</id><AssocEZDBF>Fee</AssocEZDBF><FormatAsCurrency>True</FormatAsCurrency><iHeight>0</iHeight><iWidth>0</iWidth><iMAR>False</iMAR><iicell>False</iicell></EZRC>
<EZRC><id>cParking</id><AssocEZDBF>Parking</AssocEZDBF><vspa>showText</vspa><IfTrue>Parking</IfTrue><iHeight>0</iHeight><iWidth>0</iWidth><iMAR>False</iMAR><iicell>False</iicell></EZRC>
<EZRC><id>cOpened</id><AssocEZDBF>Opened</AssocEZDBF><iHeight>0</iHeight><iWidth>0</iWidth><iMAR>False</iMAR><iicell>False</iicell></EZRC>
</ezResultCells></ezHTMLResultsPage>)";

// Renders the five records of a window as the reader does, and removes the generated file.
inline void RenderWindow(ezResult& renderer, long first) {
    std::filesystem::remove(renderer.GetOutput(5, first, ""));
}

// Writes the results page and its definition into the library folder and reads the definition.
inline std::shared_ptr<ezcObject> ResultsDefinition(const std::string& lib) {
    WriteFileAtomically(lib + "/results.htm", kResultsPage);
    WriteFileAtomically(lib + "/results.ezc", kResultsDefinition);
    std::filesystem::create_directories(lib + "/temp");
    auto definition = std::make_shared<ezcObject>();
    definition->SetLibraryFolder(lib);
    definition->SetTempFolder(lib + "/temp");
    definition->OpenFromFile(lib + "/results.ezc");
    return definition;
}

// The best of three: the query submitted and its first page rendered. rs is the last record set.
inline double SubmitAndShowFirstPage(const ezdb& db, ezResult& renderer,
                                     const std::shared_ptr<ezcObject>& definition,
                                     std::shared_ptr<ezRecordset>& rs) {
    double best = 1e18;
    for (int i = 0; i < 3; ++i) {
        auto a = Clock::now();
        rs = db.RunQuery();
        renderer.Initialize(definition, rs);
        RenderWindow(renderer, 0);
        best = std::min(best, Ms(a, Clock::now()));
    }
    return best;
}

}  // namespace folia::bench
