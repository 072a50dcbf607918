#include "xmlhandler.h"

#include "abstractmappingdatabuilder.h"
#include "entitynesting.h"
#include "memorybudget.h"
#include "numbertext.h"
#include "singlebyteencoding.h"
#include "textcache.h"

#include <QCoreApplication>
#include <QStringList>

#include <expat.h>
#include <sys/stat.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("XMLHandler", text);
}

QString parseErrorText(qint64 line, qint64 column, const QString &message)
{
    return translated("Parse error at line %1, column %2:\n%3").arg(line).arg(column).arg(message);
}

// Expat hands names over as "namespace URI, separator, local name" when the
// name has a namespace; elements are matched by their local name.
constexpr char namespaceSeparator = '\x01';

// Element names are short, so one inline walk beats a call to strrchr for
// each of the millions of elements in a recording.
const char *localName(const char *name)
{
    const char *local = name;
    for (; *name; ++name) {
        if (*name == namespaceSeparator)
            local = name + 1;
    }
    return local;
}

bool is(const char *name, const char *wanted)
{
    return std::strcmp(name, wanted) == 0;
}

// The value of an attribute without namespace, or null.
const char *attribute(const char **attributes, const char *name)
{
    for (; *attributes; attributes += 2) {
        if (is(attributes[0], name))
            return attributes[1];
    }
    return nullptr;
}

QString text(const char *utf8)
{
    return utf8 ? TextCache::fromUtf8(utf8) : QString();
}

double number(const char *utf8)
{
    return utf8 ? NumberText::utf8ToDouble(QByteArrayView(utf8)) : 0.0;
}

int integer(const char *utf8)
{
    return utf8 ? QString::fromUtf8(utf8).toInt() : 0;
}

} // namespace

// One streaming pass over the file. Every open element has a role, kept on a
// stack of its own (no recursion, so any nesting depth is safe); an element
// is read only when its role says so and its parent's role expects it.
class XMLHandler::Pass
{
public:
    enum class Mode
    {
        // Check the file and collect the area; hand nothing to the builder.
        Check,
        // Check the file and hand the area and the first frame set to the
        // builder as they come.
        Build,
        // Hand only the first frame set to the builder (the area is known).
        FrameSetOnly,
    };

    // Open tokens read again after every piece fed, and whenever the reader
    // catches up.
    static constexpr qint64 shortToken = 1 << 10;
    static constexpr qint64 pieceToken = 1 << 16;

    Pass(XMLHandler &handler, Mode mode);
    ~Pass();

    // False on a parse error (kept in the handler) or a cancel.
    bool run();
    // Parses the next bytes of the file; final when there are no more.
    bool feed(const char *bytes, int length, bool final);
    // Parses the token that expat holds back at the end of what was fed
    // until more bytes come (see XMLHandler::catchUp()). Reading an open
    // token again costs its length: one longer than cheap is read again only
    // once as many bytes came since the last time, so a token that grows for
    // long costs at most about twice its reading.
    bool parseHeldBack(qint64 cheap);

    QString rootName;
    bool hasVersion = false;
    QString version;
    bool hasArea = false;
    Area area;
    bool areaHandedOver = false;
    bool hasFrameSet = false;
    bool frameSetBuilt = false;
    // Passed over while building, to be read once the area is known.
    bool frameSetBeforeArea = false;
    bool rootClosed = false;

private:
    enum class Role : unsigned char
    {
        Ignored,
        Root,
        Area,
        Type,
        LowerLeft,
        UpperRight,
        CornerX,
        CornerY,
        Background,
        EllipseSize,
        Colors,
        FrameSet,
        Frame,
        Agent,
        Emotions,
        Goals,
        Beliefs,
        Goal,
        Belief,
        Description,
    };

    static void XMLCALL startElement(void *data, const XML_Char *name, const XML_Char **attributes);
    static void XMLCALL endElement(void *data, const XML_Char *name);
    static void XMLCALL characters(void *data, const XML_Char *text, int length);
    static void XMLCALL entityDeclared(void *data, const XML_Char *name, int parameter,
                                       const XML_Char *value, int length, const XML_Char *base,
                                       const XML_Char *systemId, const XML_Char *publicId,
                                       const XML_Char *notation);

    // Keeps the parse error that stopped the parser in the handler; false.
    bool parseFailed();
    void stopOutOfMemory();
    void noteHeldBack();
    Role roleOf(const char *name, const char **attributes);
    Role rootChild(const char *name, const char **attributes);
    Role areaChild(const char *name);
    void end(Role role);
    void collectText();
    QString collectedText() const { return TextCache::fromUtf8(collected); }
    const QString &shared(const char **attributes, const char *name)
    {
        return texts.get(attribute(attributes, name));
    }

    XMLHandler &handler;
    AbstractMappingDataBuilder *builder;
    const Mode mode;
    XML_Parser parser;
    std::vector<Role> roles;
    bool building = false;
    bool finished = false;
    bool outOfMemory = false;
    // Bytes fed so far, where the token expat holds back starts among them,
    // and the bytes fed since it was last read again.
    qint64 fedBytes = 0;
    qint64 heldFrom = 0;
    qint64 bytesSinceHeldBack = 0;
    EntityNesting entities;
    // Why the reader stopped the parser itself, and where; empty otherwise.
    QString refusal;
    qint64 refusalLine = 0;
    qint64 refusalColumn = 0;

    // Text of the element being read, with the text of everything inside it.
    QByteArray collected;
    // Which children were met already: only the first of each is read.
    bool hasType = false, hasLowerLeft = false, hasUpperRight = false, hasColors = false;
    bool hasX = false, hasY = false;
    bool hasEmotions = false, hasGoals = false, hasBeliefs = false;
    bool hasDescriptionChild = false;
    // Cleared, not freed, between agents so their storage is reused.
    QString description;
    QString coordinates;
    QStringList goals;
    QStringList beliefs;
    TextCache texts;
};

XMLHandler::Pass::Pass(XMLHandler &handler, Mode mode)
    : handler(handler), builder(mode == Mode::Check ? nullptr : handler.builder), mode(mode),
      parser(XML_ParserCreateNS(nullptr, namespaceSeparator))
{
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, startElement, endElement);
    SingleByteEncoding::install(parser);
    XML_SetEntityDeclHandler(parser, entityDeclared);
    // External entities and the external DTD are never fetched: there is no
    // handler for them, and parameter entities are not parsed.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    roles.reserve(64);
}

XMLHandler::Pass::~Pass()
{
    XML_ParserFree(parser);
}

bool XMLHandler::Pass::run()
{
    constexpr int bufferSize = 1 << 16;
    QFile &file = handler.file;
    file.seek(0);
    for (;;) {
        if (!handler.reportProgress(file.pos())) {
            handler.cancelled = true;
            return false;
        }
        void *buffer = XML_GetBuffer(parser, bufferSize);
        if (!buffer)
            return parseFailed();
        const qint64 read = file.read(static_cast<char *>(buffer), bufferSize);
        if (read < 0) {
            handler.fail(parseErrorText(0, 0, file.errorString()));
            return false;
        }
        const bool last = read == 0;
        if (XML_ParseBuffer(parser, int(read), last) != XML_STATUS_OK)
            return finished || parseFailed();
        if (last)
            return true;
    }
}

bool XMLHandler::Pass::feed(const char *bytes, int length, bool final)
{
    fedBytes += length;
    bytesSinceHeldBack += length;
    if (XML_Parse(parser, bytes, length, final) != XML_STATUS_OK)
        return parseFailed();
    noteHeldBack();
    // A short token is read again at once, which costs little: a frame that
    // the piece ends shows without waiting for more.
    return final || parseHeldBack(shortToken);
}

bool XMLHandler::Pass::parseHeldBack(qint64 cheap)
{
#ifdef ORVELLE_EXPAT_REPARSE_DEFERRAL
    const qint64 held = fedBytes - heldFrom;
    if (held <= 0 || bytesSinceHeldBack == 0 || (held > cheap && bytesSinceHeldBack < held))
        return true;
    bytesSinceHeldBack = 0;
    XML_SetReparseDeferralEnabled(parser, XML_FALSE);
    const bool parsed = XML_ParseBuffer(parser, 0, XML_FALSE) == XML_STATUS_OK;
    XML_SetReparseDeferralEnabled(parser, XML_TRUE);
    if (!parsed)
        return parseFailed();
    noteHeldBack();
#endif
    // An expat without deferral parses every piece as far as it goes.
    return true;
}

void XMLHandler::Pass::noteHeldBack()
{
    // Expat knows where the token it holds back starts only while it has
    // not moved its buffer since it last parsed; that start stays the same
    // until it parses again.
    const XML_Index start = XML_GetCurrentByteIndex(parser);
    if (start >= 0)
        heldFrom = qint64(start);
}

bool XMLHandler::Pass::parseFailed()
{
    if (outOfMemory || XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY) {
        // The builder lets go of what it holds first, so the figures say
        // what there is to read with.
        handler.fail(QString());
        handler.problem = MemoryBudget::ranOut(handler.file.fileName());
        return false;
    }
    if (!refusal.isEmpty()) {
        handler.fail(parseErrorText(refusalLine, refusalColumn, refusal), refusalLine,
                     refusalColumn);
        return false;
    }
    const qint64 line = qint64(XML_GetCurrentLineNumber(parser));
    // Expat counts columns from 0; people count them from 1.
    const qint64 column = qint64(XML_GetCurrentColumnNumber(parser)) + 1;
    handler.fail(
        parseErrorText(line, column, QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser)))),
        line, column);
    return false;
}

// An allocation that fails in the builder stops the parser: no exception
// goes through expat, which is C.
void XMLCALL XMLHandler::Pass::startElement(void *data, const XML_Char *name,
                                            const XML_Char **attributes)
{
    auto *pass = static_cast<Pass *>(data);
    try {
        pass->roles.push_back(pass->roleOf(name, attributes));
    } catch (const std::bad_alloc &) {
        pass->stopOutOfMemory();
    }
}

void XMLCALL XMLHandler::Pass::endElement(void *data, const XML_Char *)
{
    auto *pass = static_cast<Pass *>(data);
    const Role role = pass->roles.back();
    pass->roles.pop_back();
    pass->rootClosed = pass->roles.empty();
    try {
        if (role != Role::Ignored)
            pass->end(role);
    } catch (const std::bad_alloc &) {
        pass->stopOutOfMemory();
    }
}

void XMLCALL XMLHandler::Pass::characters(void *data, const XML_Char *text, int length)
{
    auto *pass = static_cast<Pass *>(data);
    try {
        pass->collected.append(text, length);
    } catch (const std::bad_alloc &) {
        pass->stopOutOfMemory();
    }
}

void XMLHandler::Pass::stopOutOfMemory()
{
    outOfMemory = true;
    XML_StopParser(parser, XML_FALSE);
}

void XMLCALL XMLHandler::Pass::entityDeclared(void *data, const XML_Char *name, int parameter,
                                              const XML_Char *value, int length, const XML_Char *,
                                              const XML_Char *, const XML_Char *, const XML_Char *)
{
    // External entities have no value; they are never read.
    if (!value)
        return;
    auto *pass = static_cast<Pass *>(data);
    const QByteArray tooDeep =
        pass->entities.declare(QByteArray(name), parameter != 0, QByteArrayView(value, length));
    if (tooDeep.isNull())
        return;
    pass->refusalLine = qint64(XML_GetCurrentLineNumber(pass->parser));
    pass->refusalColumn = qint64(XML_GetCurrentColumnNumber(pass->parser)) + 1;
    pass->refusal = translated("The entity %1 nests entity references more than %2 deep.")
                        .arg(QString::fromUtf8((parameter ? "%" : "&") + tooDeep + ";"))
                        .arg(EntityNesting::limit);
    XML_StopParser(pass->parser, XML_FALSE);
}

XMLHandler::Pass::Role XMLHandler::Pass::roleOf(const char *fullName, const char **attributes)
{
    if (roles.empty())
        return rootChild(fullName, attributes);
    const Role parent = roles.back();
    if (parent == Role::Ignored)
        return Role::Ignored;
    const char *name = localName(fullName);
    switch (parent) {
    case Role::Root:
        return rootChild(name, attributes);
    case Role::Area:
        return areaChild(name);
    case Role::LowerLeft:
    case Role::UpperRight:
        if (!hasX && is(name, "x")) {
            hasX = true;
            collectText();
            return Role::CornerX;
        }
        if (!hasY && is(name, "y")) {
            hasY = true;
            collectText();
            return Role::CornerY;
        }
        return Role::Ignored;
    case Role::Colors:
        if (is(name, "e")) {
            QColor color;
            color.setRgb(integer(attribute(attributes, "r")), integer(attribute(attributes, "g")),
                         integer(attribute(attributes, "b")), 255);
            area.colors.append({text(attribute(attributes, "name")), color});
        }
        return Role::Ignored;
    case Role::FrameSet:
        if (!is(name, "f"))
            return Role::Ignored;
        handler.frameOffsets.push_back(qint64(XML_GetCurrentByteIndex(parser)));
        builder->beginFrame(number(attribute(attributes, "t")));
        return Role::Frame;
    case Role::Frame:
        if (!is(name, "a"))
            return Role::Ignored;
        TextCache::assign(coordinates, attribute(attributes, "c"));
        builder->beginAgent(shared(attributes, "n"), coordinates);
        hasEmotions = hasGoals = hasBeliefs = false;
        goals.clear();
        beliefs.clear();
        return Role::Agent;
    case Role::Agent:
        if (!hasEmotions && is(name, "el")) {
            hasEmotions = true;
            return Role::Emotions;
        }
        if (!hasGoals && is(name, "gl")) {
            hasGoals = true;
            return Role::Goals;
        }
        if (!hasBeliefs && is(name, "bl")) {
            hasBeliefs = true;
            return Role::Beliefs;
        }
        return Role::Ignored;
    case Role::Emotions:
        // Emotions go to the builder at once; goals and beliefs wait for the
        // end of the agent, so that the builder always gets emotions, then
        // goals, then beliefs, whatever their order in the file.
        if (is(name, "e"))
            builder->addEmotion(shared(attributes, "n"), number(attribute(attributes, "i")));
        return Role::Ignored;
    case Role::Goals:
    case Role::Beliefs: {
        const bool goal = parent == Role::Goals;
        if (!is(name, goal ? "g" : "b"))
            return Role::Ignored;
        // The attribute wins when it is not empty; otherwise the first child "d".
        description = shared(attributes, "d");
        hasDescriptionChild = false;
        return goal ? Role::Goal : Role::Belief;
    }
    case Role::Goal:
    case Role::Belief:
        if (description.isEmpty() && !hasDescriptionChild && is(name, "d")) {
            hasDescriptionChild = true;
            collectText();
            return Role::Description;
        }
        return Role::Ignored;
    default:
        // Inside an element read as text: only its text counts.
        return Role::Ignored;
    }
}

XMLHandler::Pass::Role XMLHandler::Pass::rootChild(const char *name, const char **attributes)
{
    if (roles.empty()) {
        rootName = TextCache::fromUtf8(localName(name));
        const char *versionText = attribute(attributes, "version");
        hasVersion = versionText != nullptr;
        version = text(versionText);
        building = builder && rootName == QLatin1String("orvelle") &&
                   (!hasVersion || version == QLatin1String("1.0"));
        return Role::Root;
    }
    if (is(name, "geographic_bonduaries") && !hasArea) {
        hasArea = true;
        return mode == Mode::FrameSetOnly ? Role::Ignored : Role::Area;
    }
    if (is(name, "frame_set") && !hasFrameSet) {
        hasFrameSet = true;
        // A frame set before the area waits for a second pass, so the
        // builder always gets the area first.
        if (!building || (mode == Mode::Build && !areaHandedOver)) {
            frameSetBeforeArea = building;
            return Role::Ignored;
        }
        builder->beginFrameSet(text(attribute(attributes, "time_units")));
        // The "size" attribute is not used: frames are counted as they are read.
        return Role::FrameSet;
    }
    return Role::Ignored;
}

XMLHandler::Pass::Role XMLHandler::Pass::areaChild(const char *name)
{
    if (!hasType && is(name, "type")) {
        hasType = true;
        collectText();
        return Role::Type;
    }
    if (!hasLowerLeft && is(name, "lower_left")) {
        hasLowerLeft = true;
        hasX = hasY = false;
        return Role::LowerLeft;
    }
    if (!hasUpperRight && is(name, "upper_right")) {
        hasUpperRight = true;
        hasX = hasY = false;
        return Role::UpperRight;
    }
    if (!area.hasBackground && is(name, "bg")) {
        area.hasBackground = true;
        collectText();
        return Role::Background;
    }
    if (!area.hasEllipseSize && is(name, "agent_ellipse_size")) {
        area.hasEllipseSize = true;
        collectText();
        return Role::EllipseSize;
    }
    if (!hasColors && is(name, "agent_colors")) {
        hasColors = true;
        return Role::Colors;
    }
    return Role::Ignored;
}

void XMLHandler::Pass::collectText()
{
    collected.clear();
    XML_SetCharacterDataHandler(parser, characters);
}

void XMLHandler::Pass::end(Role role)
{
    switch (role) {
    case Role::Type:
        area.type = collectedText();
        break;
    case Role::CornerX:
    case Role::CornerY: {
        const double value = NumberText::utf8ToDouble(collected);
        const bool lower = roles.back() == Role::LowerLeft;
        if (role == Role::CornerX)
            (lower ? area.lowerLeftX : area.upperRightX) = value;
        else
            (lower ? area.lowerLeftY : area.upperRightY) = value;
        break;
    }
    case Role::Background:
        area.background = collectedText();
        break;
    case Role::EllipseSize:
        area.ellipseSize = NumberText::utf8ToDouble(collected);
        break;
    case Role::Description:
        description = collectedText();
        break;
    case Role::Area:
        if (building) {
            handler.parseGeographicBoundaries(area);
            areaHandedOver = true;
        }
        return;
    case Role::Goal:
        goals.append(description);
        return;
    case Role::Belief:
        beliefs.append(description);
        return;
    case Role::Frame:
        builder->endFrame();
        return;
    case Role::Agent:
        for (const QString &goal : std::as_const(goals))
            builder->addGoal(goal);
        for (const QString &belief : std::as_const(beliefs))
            builder->addBelief(belief);
        return;
    case Role::FrameSet:
        frameSetBuilt = true;
        if (mode == Mode::FrameSetOnly) {
            // The rest of the file was checked by the first pass.
            finished = true;
            XML_StopParser(parser, XML_FALSE);
        }
        return;
    default:
        return;
    }
    // The element read as text has ended.
    XML_SetCharacterDataHandler(parser, nullptr);
}

XMLHandler::XMLHandler(const QString &fileName) : file(fileName) {}

XMLHandler::~XMLHandler() = default;

bool XMLHandler::hasProblem() const
{
    return problemFound;
}

const LoadProblem &XMLHandler::getProblem() const
{
    return problem;
}

bool XMLHandler::wasCancelled() const
{
    return cancelled;
}

void XMLHandler::setProgressCallback(ProgressCallback callback)
{
    progress = std::move(callback);
}

bool XMLHandler::parse(AbstractMappingDataBuilder *builder)
{
    this->builder = builder;
    problemFound = false;
    problem = LoadProblem();
    cancelled = false;
    passesDone = 0;
    lastReported = 0;
    frameOffsets.clear();

    if (!file.open(QIODevice::ReadOnly)) {
        fail(parseErrorText(0, 0, file.errorString()));
        return false;
    }
    building = builder->canDiscard();
    passesPlanned = building ? 1 : 2;
    const bool complete = readFile();
    if (cancelled && builder->canDiscard())
        builder->discard();
    file.close();
    if (complete && progress)
        progress(file.size(), file.size());
    return complete;
}

bool XMLHandler::readFile()
{
    Pass first(*this, building ? Pass::Mode::Build : Pass::Mode::Check);
    if (!first.run())
        return false;
    return afterFirstPass(first);
}

bool XMLHandler::afterFirstPass(const Pass &first)
{
    if (first.rootName != QLatin1String("orvelle"))
        return fail(translated("The file is not a Orvelle file."));
    if (first.hasVersion && first.version != QLatin1String("1.0"))
        return fail(translated("The file is not a Orvelle version 1.0 file."));
    if (!first.hasArea)
        return fail(QStringLiteral("The element geographic_bonduaries does not exist. The parsing "
                                   "of the file will be aborted."));
    if (!first.areaHandedOver)
        parseGeographicBoundaries(first.area);
    // From here on the builder holds what a checked file gives it.
    building = false;
    if (!first.hasFrameSet)
        return fail(QStringLiteral(
            "The element frame_set does not exist. The parsing of the file will be aborted."));
    if (first.frameSetBuilt)
        return true;
    ++passesDone;
    passesPlanned = passesDone + 1;
    return readFrameSetAgain();
}

bool XMLHandler::readFrameSetAgain()
{
    // The bytes of a pipe are gone once read, and opening it again would
    // wait for a writer.
    struct stat status = {};
    const bool again = file.isOpen()
                           ? !file.isSequential()
                           : ::stat(QFile::encodeName(file.fileName()).constData(), &status) == 0 &&
                                 S_ISREG(status.st_mode);
    if (!again)
        return fail(translated("The element frame_set comes before geographic_bonduaries, and "
                               "the frames cannot be read a second time to place them in the "
                               "area."));
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly))
        return fail(parseErrorText(0, 0, file.errorString()));
    return Pass(*this, Pass::Mode::FrameSetOnly).run();
}

void XMLHandler::begin(AbstractMappingDataBuilder *builder)
{
    this->builder = builder;
    problemFound = false;
    problem = LoadProblem();
    cancelled = false;
    building = builder->canDiscard();
    frameOffsets.clear();
    fed = std::make_unique<Pass>(*this, Pass::Mode::Build);
}

bool XMLHandler::feed(const char *bytes, int length)
{
    if (!fed || problemFound || !fed->feed(bytes, length, false))
        return false;
    return afterFed();
}

bool XMLHandler::catchUp()
{
    if (!fed || problemFound || !fed->parseHeldBack(Pass::pieceToken))
        return false;
    return afterFed();
}

bool XMLHandler::afterFed()
{
    if (fed->areaHandedOver && fed->frameSetBeforeArea && !fed->frameSetBuilt) {
        // The frame set came before the area and has ended, as the area
        // follows it: its frames are read now that they can be placed.
        fed->frameSetBuilt = true;
        return readFrameSetAgain();
    }
    return true;
}

bool XMLHandler::isClosed() const
{
    return fed && fed->rootClosed;
}

bool XMLHandler::finish()
{
    if (!fed || problemFound)
        return false;
    const std::unique_ptr<Pass> first = std::move(fed);
    const bool complete = first->feed(nullptr, 0, true) && afterFirstPass(*first);
    file.close();
    return complete;
}

bool XMLHandler::fail(const QString &text, qint64 line, qint64 column)
{
    // A builder filled while the file was being checked forgets it all.
    if (building) {
        builder->discard();
        building = false;
    }
    problemFound = true;
    problem = LoadProblem{text, line, column};
    return false;
}

bool XMLHandler::reportProgress(qint64 position)
{
    if (!progress)
        return true;
    // Stays below the size until the read is complete, and never goes back
    // when a second pass turns out to be needed.
    const qint64 total = file.size();
    const qint64 done = (passesDone * total + position) / passesPlanned;
    lastReported = qBound(lastReported, done, qMax<qint64>(total - 1, 0));
    return progress(lastReported, total);
}

void XMLHandler::parseGeographicBoundaries(const Area &area)
{
    builder->setCoordinates(area.type, QPointF(area.lowerLeftX, area.lowerLeftY),
                            QPointF(area.upperRightX, area.upperRightY));
    builder->setBackgroundImage(area.hasBackground ? area.background : QLatin1String(""));
    if (area.hasEllipseSize)
        builder->setAgentEllipseSize(area.ellipseSize);
    for (const auto &entry : area.colors)
        builder->setAgentColor(entry.first, entry.second);
}
