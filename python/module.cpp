// The compiled part of the orvelle Python module: recordings opened with the
// program's own loader and index, their tables as numpy columns. The
// Python package around it (orvelle/__init__.py) makes the DataFrames and
// carries the documentation.

// Python's headers come before Qt's, whose keyword macros they would trip on.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "loadfailure.h"
#include "recordingcore.h"
#include "studycomputation.h"
#include "tablecolumns.h"

#include <QByteArray>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

// The length is passed along, so a zero byte within the text does not end it.
QString text(const std::string &utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Makes a Python object, so the caller must hold the interpreter lock; the same goes for the other
// helpers here that return Python types.
py::str pythonText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return py::str(utf8.constData(), std::size_t(utf8.size()));
}

py::list pythonTexts(const QStringList &texts)
{
    py::list list;
    for (const QString &one : texts)
        list.append(pythonText(one));
    return list;
}

// A numpy array over the vector's own memory, which it then keeps.
template <typename T> py::array_t<T> numpyArray(std::vector<T> &&values)
{
    // The vector moves to the heap because the array outlives this call. The capsule is the
    // array's base object: numpy then uses the memory without copying it, and the vector is
    // deleted when the last array or view on it is gone.
    auto *owned = new std::vector<T>(std::move(values));
    py::capsule release(owned,
                        [](void *pointer) { delete static_cast<std::vector<T> *>(pointer); });
    return py::array_t<T>(py::ssize_t(owned->size()), owned->data(), release);
}

// The same hand-over for a table of two dimensions, stored row after row: with 3 columns, cell (1,
// 2) is element 1 * 3 + 2 = 5. The vector must hold rows * columns values, since the shape is not
// checked against its size.
template <typename T>
py::array_t<T> numpyArray(std::vector<T> &&values, py::ssize_t rows, py::ssize_t columns)
{
    auto *owned = new std::vector<T>(std::move(values));
    py::capsule release(owned,
                        [](void *pointer) { delete static_cast<std::vector<T> *>(pointer); });
    return py::array_t<T>({rows, columns}, owned->data(), release);
}

// An array of Python objects: each distinct text made once and shared by
// its rows; NaN, as pandas reads an empty cell, where there is no text.
py::array objectArray(const TableColumns::Column &column)
{
    const py::object nothing = py::float_(std::nan(""));
    // Runs parallel to column.texts, so that a row's code is an index into it. It keeps one
    // reference to each object until the function returns; by then the cells hold their own.
    std::vector<py::object> made;
    made.reserve(std::size_t(column.texts.size()));
    for (const QString &one : column.texts)
        made.push_back(one.isEmpty() ? nothing : py::object(pythonText(one)));

    py::array array(py::dtype("O"), std::vector<py::ssize_t>{py::ssize_t(column.codes.size())});
    auto **cells = static_cast<PyObject **>(array.mutable_data());
    for (std::size_t row = 0; row < column.codes.size(); ++row) {
        // A code outside the texts means no text. With texts {"joy", "fear"}, the codes 1, -1, 0
        // give "fear", NaN, "joy".
        const std::int32_t code = column.codes[row];
        PyObject *value = code >= 0 && code < std::int32_t(made.size())
                              ? made[std::size_t(code)].ptr()
                              : nothing.ptr();
        // The cells are written past pybind11, so the counts are kept by hand: the array owns one
        // reference for each cell and drops it when it is freed. Without this increment, shared
        // texts would be freed while rows still point to them. The decrement gives back what the
        // new array held in the cell, which may be a null pointer.
        Py_INCREF(value);
        Py_XDECREF(cells[row]);
        cells[row] = value;
    }
    return array;
}

// The table as (names, arrays), in column order; the vectors' memory goes
// to numpy as it is.
py::tuple pythonTable(TableColumns &&table)
{
    py::list names;
    py::list arrays;
    for (TableColumns::Column &column : table.columns) {
        names.append(pythonText(column.name));
        switch (column.type) {
        case TableColumns::Column::Type::Integer:
            arrays.append(numpyArray(std::move(column.integers)));
            break;
        case TableColumns::Column::Type::Real:
            arrays.append(numpyArray(std::move(column.reals)));
            break;
        case TableColumns::Column::Type::Text:
            arrays.append(objectArray(column));
            break;
        }
    }
    return py::make_tuple(names, arrays);
}

// Turns the name given in Python into a kind. An unknown one becomes a ValueError that lists the
// valid names, so the caller need not handle a missing kind.
TableColumns::Kind kindNamed(const std::string &name)
{
    const std::optional<TableColumns::Kind> kind = TableColumns::kindNamed(text(name));
    if (!kind)
        throw py::value_error("unknown table '" + name + "'; the tables are " +
                              TableColumns::kindNames().join(QLatin1String(", ")).toStdString());
    return *kind;
}

// A memory budget of None arrives as an empty optional and means no limit: RecordingCore then
// keeps its model once it has been read.
std::unique_ptr<RecordingCore> openRecording(const std::string &path, bool useCache,
                                             const std::string &cacheFolder,
                                             std::optional<qint64> memoryBudget, bool partial)
{
    RecordingCore::Options options;
    options.useCache = useCache;
    options.cacheFolder = text(cacheFolder);
    options.memoryBudget = memoryBudget;
    options.partial = partial;
    // Opening can take long, and other Python threads run meanwhile. Nothing below may touch a
    // Python object. The lock is taken again when this goes out of scope, also when LoadFailure is
    // thrown, so it is held when pybind11 turns the exception into a Python one.
    const py::gil_scoped_release unlocked;
    return std::make_unique<RecordingCore>(text(path), options);
}

// Returns (names, arrays, left out): the two parts of pythonTable and the texts the computation
// reported as left out.
py::tuple study(const std::string &path, const std::string &kind,
                const std::vector<std::string> &by, const std::string &group,
                std::optional<double> step)
{
    StudyComputation::Request request;
    request.path = text(path);
    request.kind = text(kind);
    for (const std::string &column : by)
        request.by << text(column);
    request.group = text(group);
    request.step = step;
    QString why;
    QStringList leftOut;
    std::optional<TableColumns> table;
    {
        // The block ends before the results are used, because pythonTable and pythonTexts make
        // Python objects and need the lock back. That is why the table and both reports are
        // declared outside it.
        const py::gil_scoped_release unlocked;
        table = StudyComputation::compute(request, &why, &leftOut);
    }
    if (!table)
        throw LoadFailure(why);
    py::tuple columns = pythonTable(std::move(*table));
    return py::make_tuple(columns[0], columns[1], pythonTexts(leftOut));
}

} // namespace

PYBIND11_MODULE(_core, module)
{
    module.doc() = "The compiled core of the orvelle module; use orvelle itself.";
    // Without this, pybind11 would turn a LoadFailure into a plain RuntimeError, as it does with
    // any std::runtime_error.
    py::register_exception<LoadFailure>(module, "LoadError");

    py::class_<RecordingCore>(module, "RecordingCore")
        .def_property_readonly("path",
                               [](const RecordingCore &core) { return pythonText(core.path()); })
        .def_property_readonly("times",
                               [](const RecordingCore &core) {
                                   // The array takes over a vector of its own, so writing to it in
                                   // Python does not change the times the core keeps for its
                                   // frames table.
                                   std::vector<double> times = core.times();
                                   return numpyArray(std::move(times));
                               })
        .def_property_readonly(
            "area",
            [](const RecordingCore &core) {
                return py::make_tuple(py::make_tuple(core.lowerLeft().x(), core.lowerLeft().y()),
                                      py::make_tuple(core.upperRight().x(), core.upperRight().y()));
            })
        .def_property_readonly(
            "emotions", [](const RecordingCore &core) { return pythonTexts(core.emotions()); })
        .def_property_readonly("agents",
                               [](const RecordingCore &core) { return pythonTexts(core.agents()); })
        .def_property_readonly("frame_count",
                               [](const RecordingCore &core) { return core.times().size(); })
        .def_property_readonly("from_index", &RecordingCore::fromIndex)
        .def_property_readonly("partial", &RecordingCore::isPartial)
        .def_property_readonly("holds_model", &RecordingCore::holdsModel)
        .def("table",
             [](RecordingCore &core, const std::string &kind) {
                 // The name is resolved first, so an unknown table fails before any model is read.
                 // While the lock is released, another thread may call into the same core; its
                 // mutex guards the model they share.
                 const TableColumns::Kind named = kindNamed(kind);
                 TableColumns table;
                 {
                     const py::gil_scoped_release unlocked;
                     table = core.table(named);
                 }
                 return pythonTable(std::move(table));
             })
        .def("frame_agents",
             [](RecordingCore &core, qsizetype frame) {
                 TableColumns table;
                 {
                     const py::gil_scoped_release unlocked;
                     table = core.frameAgents(frame);
                 }
                 return pythonTable(std::move(table));
             })
        .def("positions", [](RecordingCore &core) {
            std::vector<double> x;
            std::vector<double> y;
            {
                const py::gil_scoped_release unlocked;
                core.positions(x, y);
            }
            // One row for each frame and one column for each agent. This must agree with the
            // layout in RecordingCore::positions, where an agent's number is its column.
            const auto rows = py::ssize_t(core.times().size());
            const auto columns = py::ssize_t(core.agents().size());
            return py::make_tuple(numpyArray(std::move(x), rows, columns),
                                  numpyArray(std::move(y), rows, columns));
        });

    // No argument has a default here, so a caller has to give all five.
    module.def("open", &openRecording, py::arg("path"), py::arg("use_cache"),
               py::arg("cache_folder"), py::arg("memory_budget"), py::arg("partial"));
    module.def("table_kinds", [] { return pythonTexts(TableColumns::kindNames()); });
    module.def("study_available", &StudyComputation::isAvailable);
    module.def("study", &study, py::arg("path"), py::arg("kind"), py::arg("by"), py::arg("group"),
               py::arg("step"));
}
