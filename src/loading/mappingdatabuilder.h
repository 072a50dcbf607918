#ifndef MAPPINGDATABUILDER_H
#define MAPPINGDATABUILDER_H

#include "abstractmappingdatabuilder.h"
#include "agent.h"
#include "contentproblem.h"
#include "emotion.h"

#include <QHash>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class Frame;
class MappingRawData;

// Builds the model from the reader's calls and checks each value, collecting
// one problem per fault. It never stops on an error: the value still goes
// into the model and the caller decides what to do with the problems.
class MappingDataBuilder : public AbstractMappingDataBuilder
{
    Q_OBJECT

public:
    MappingDataBuilder();
    ~MappingDataBuilder() override;

    void setCoordinates(const QString &type, QPointF lowerLeft, QPointF upperRight) override;
    void setBackgroundImage(const QString &path) override;
    void setAgentEllipseSize(double size) override;
    void setAgentColor(const QString &emotion, QColor color) override;
    void beginFrameSet(const QString &units) override;
    void beginFrame(double time) override;
    void endFrame() override;
    void beginAgent(const QString &id, const QString &coordinates) override;
    void addEmotion(const QString &name, double intensity) override;
    void addGoal(const QString &description) override;
    void addBelief(const QString &description) override;
    bool canDiscard() const override { return true; }
    // Frees the model under construction and forgets all problems and agents;
    // a model already handed over stays with its owner.
    void discard() override;

    // Where the recording lies: a relative background path is looked for
    // there first, then in the working directory.
    void setRecordingFolder(const QString &folder) { recordingFolder = folder; }
    // beginAgent() with the coordinates already read, as by positionOf().
    void beginAgentAt(const QString &id, QPointF position);
    // An agent's position from its coordinates text.
    static QPointF positionOf(const QString &coordinates);

    // Commits the pending agent and frame and hands the model over; null when
    // the area was never set. The model then belongs to the caller.
    MappingRawData *getMappingRawData();
    // Hands each frame over to the sink once it is complete instead of
    // adding it to the model; the sink then owns it.
    void setFrameSink(std::function<void(Frame *)> sink) { frameSink = std::move(sink); }
    // Hands the model over as it is, leaving a frame still being read with
    // the builder; null when the area was not set yet.
    MappingRawData *releaseModel();
    const QList<ContentProblem> &getProblems() const { return problems; }
    // The problems as the user reads them, one line each.
    QString getErrors() const { return ContentProblem::listText(problems); }

private:
    // A problem of the whole recording, tied to no frame or agent.
    void report(const QString &text);
    void commitAgent();
    void commitFrame();
    // The model's kept copy of a text, so that names, ids, goals and beliefs
    // repeated over thousands of frames are kept once.
    const QString *keep(const QString &text);
    // The model's kept goals and beliefs of the pending agent: those it had
    // in its last frame when they did not change, or an equal pair kept
    // before.
    const Agent::Lists *keepLists();
    // Drops what points into the model being replaced; the pending agent's
    // texts are kept again in the new one.
    void forgetKept();

    // What was found for a text the last time the same buffer came in: the
    // reader hands a repeated text over in the buffer of its first copy, so
    // most texts are found without hashing their characters. The entry holds
    // a counted copy of the buffer it was given, so that buffer cannot be
    // freed and its address taken by another text while it is remembered.
    struct Known
    {
        QString given;
        const QString *stored = nullptr;
        int agentNumber = -1;
    };
    static constexpr int knownSize = 256;
    // Where a text's buffer is remembered in a table of knownSize slots.
    static int slotOf(const QString &text);
    static Known &slotFor(std::array<Known, knownSize> &known, const QString &text);
    static bool sameBuffer(const QString &a, const QString &b);

    QList<ContentProblem> problems;
    QString recordingFolder;
    std::function<void(Frame *)> frameSink;
    MappingRawData *mappingRawData = nullptr;
    Frame *currentFrame = nullptr;
    bool agentPending = false;
    bool framePending = false;
    bool handedOver = false;
    qsizetype lastFrameSize = 0;
    QHash<QString, int> agentNumbers;
    int nextAgentNumber = 0;
    QStringList timeUnits;
    QHash<QString, const QString *> texts;
    std::array<Known, knownSize> knownTexts;
    std::array<Known, knownSize> knownIds;
    // The pending agent, placed in the model when it is committed: its
    // emotions in one block beside it, and goal and belief lists shared by
    // every agent that has the same.
    int agentNumber = 0;
    QPointF agentPosition;
    const QString *agentId = nullptr;
    std::vector<Emotion> emotions;
    QStringList goals;
    QStringList beliefs;
    QHash<std::pair<QStringList, QStringList>, const Agent::Lists *> lists;
    // By agent number: the lists it had in the last frame that listed it.
    std::vector<const Agent::Lists *> lastLists;
};

#endif
