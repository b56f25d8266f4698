// Shared pieces of the diagram-dialog tests: statistic data that lands on
// an A4 page at 1:25000 once "Einpassen" centred it, and dialog-script
// entries for the main dialog.
#pragma once

#include <string>

namespace quenlortest {

// The page of the dialog tests: its own swatches ("Rot" at index 2 to
// "Braun" at 7), an area layer and a symbol layer with three usable
// reference symbols ("Kreis", "Quadrat", "Dreieck") behind a plain path and
// a locked group.
inline const std::string kDiagramPage = FIXTURE_DIR "/data/diagram_page.svg";

// Six locations in a 4 km x 6 km square, eight positive values each.
inline const std::string kEightValues =
    "Lindenau\t3500000\t5400000\t12\t30\t5\t7\t9\t1\t14\t2\n"
    "Birkhain\t3504000\t5400500\t5\t7\t3\t3\t8\t8\t1\t4\n"
    "Kirchbach\t3502000\t5406000\t9\t1\t22\t6\t3\t2\t7\t7\n"
    "Seewalde\t3501000\t5403000\t40\t12\t6\t9\t1\t5\t5\t3\n"
    "Tannfeld\t3503000\t5402000\t2\t2\t2\t2\t2\t2\t2\t2\n"
    "Hohenau\t3500500\t5405500\t17\t3\t8\t11\t4\t6\t9\t1\n";

// The same places with one class value each, 1 to 3.
inline const std::string kClassValues =
    "Lindenau\t3500000\t5400000\t1\n"
    "Birkhain\t3504000\t5400500\t2\n"
    "Kirchbach\t3502000\t5406000\t3\n"
    "Seewalde\t3501000\t5403000\t1\n"
    "Tannfeld\t3503000\t5402000\t2\n"
    "Hohenau\t3500500\t5405500\t3\n";

// The main dialog's actions that put the data on the page: scale 1:25000,
// then "Einpassen".
inline const std::string kOntoThePage = R"({"set": 1003, "value": "25000"}, {"press": 55})";

// A script entry for the main dialog: onto the page, the type picked by its
// text, further actions, then OK.
inline std::string MainDialog(const std::string& type, const std::string& actions = "") {
    return R"({"dialog": "Diagram Plug-in Dialog", "actions": [)" + kOntoThePage + R"(, {"pick": 12, "text": ")" +
           type + "\"}" + (actions.empty() ? "" : ", " + actions) + R"(, {"press": 1}]})";
}

// A script entry for a dialog by name.
inline std::string Entry(const std::string& dialog, const std::string& actions) {
    return R"({"dialog": ")" + dialog + R"(", "actions": [)" + actions + "]}";
}

inline std::string Script(const std::string& entries) {
    return R"({"dialogs": [)" + entries + "]}";
}

}  // namespace quenlortest
