# Nearly every source includes a large part of Qt, and the plot sources the
# whole plotting library; parsing those headers again for each file made up
# most of a full build. Three precompiled sets, each built once and reused,
# one per kind of code: the widget-free core, the views, and the plots. Each
# layer takes the set that holds no more than it may use, so a model file
# still cannot reach a widget.
# Clang loads a precompiled set lazily and gains; GCC reads the whole set
# into every compile, which cost more system time than the parsing it saved.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(_orvelle_pch_default ON)
else()
    set(_orvelle_pch_default OFF)
endif()
option(ORVELLE_PRECOMPILED_HEADERS "Reuse precompiled Qt headers across targets"
       ${_orvelle_pch_default})

if(ORVELLE_PRECOMPILED_HEADERS)
    set(_orvelle_pch_source ${CMAKE_CURRENT_BINARY_DIR}/orvelle_pch.cpp)
    file(WRITE ${_orvelle_pch_source} "// Only carries the precompiled headers.\n")
    # The headers most sources include. The plotting library pulls in every
    # Qt widget header by itself, which is what makes the plot set pay most.
    set(_orvelle_pch_core_headers <QObject> <QString> <QStringList> <QList> <QVector> <QHash>
        <QMap> <QSet> <QByteArray> <QFile> <QFileInfo> <QDir> <QTimer> <QPointer> <QColor>
        <QImage> <QPainter> <QPointF> <QElapsedTimer> <QTextStream>)
    set(_orvelle_pch_widgets_headers ${_orvelle_pch_core_headers} <QWidget> <QApplication>
        <QGraphicsView> <QGraphicsScene> <QGraphicsEllipseItem> <QLabel> <QPushButton>
        <QAction> <QLineEdit> <QListWidget> <QFileDialog> <QMessageBox> <QSlider>
        <QVBoxLayout> <QHBoxLayout>)
    set(_orvelle_pch_plot_headers ${_orvelle_pch_widgets_headers} <qcustomplot.h>)
    set(_orvelle_pch_core_libraries Qt6::Core Qt6::Gui)
    # Each set is built with the fewest Qt modules, since a target may use a
    # set only when it defines every module macro the set was built with.
    set(_orvelle_pch_widgets_libraries ${_orvelle_pch_core_libraries} Qt6::Widgets)
    set(_orvelle_pch_plot_libraries ${_orvelle_pch_widgets_libraries}
        QCustomPlotQt6::QCustomPlotQt6)
    foreach(kind core widgets plot)
        add_library(orvelle_pch_${kind} STATIC ${_orvelle_pch_source})
        target_link_libraries(orvelle_pch_${kind} PUBLIC ${_orvelle_pch_${kind}_libraries})
        target_precompile_headers(orvelle_pch_${kind} PRIVATE ${_orvelle_pch_${kind}_headers})
        set_target_properties(orvelle_pch_${kind} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    endforeach()
endif()

# Gives TARGET the precompiled set KIND (core, widgets or plot).
function(orvelle_precompiled_headers target kind)
    if(ORVELLE_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} REUSE_FROM orvelle_pch_${kind})
    endif()
endfunction()

# Gives every program and library under DIR (tests, tools, benchmarks) the
# largest set that what it links allows.
function(orvelle_precompiled_headers_under dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "EXECUTABLE" AND NOT type STREQUAL "STATIC_LIBRARY")
            continue()
        endif()
        get_target_property(links ${target} LINK_LIBRARIES)
        if(links MATCHES "(^|;)orvelle_(app|plot)(;|$)")
            orvelle_precompiled_headers(${target} plot)
        elseif(links MATCHES "(^|;)(orvelle_mapview|Qt6::Widgets)(;|$)")
            orvelle_precompiled_headers(${target} widgets)
        elseif(links MATCHES "(^|;)(orvelle_(model|loading|series|export)|Qt6::Gui)(;|$)")
            orvelle_precompiled_headers(${target} core)
        endif()
    endforeach()
    get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(folder IN LISTS folders)
        orvelle_precompiled_headers_under(${folder})
    endforeach()
endfunction()
