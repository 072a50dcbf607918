#ifndef MAPPINGDATABUILDER_H
#define MAPPINGDATABUILDER_H

#include "abstractmappingdatabuilder.h"
#include "contentproblem.h"
#include "emotion.h"

#include <QHash>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

class Agent;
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

    // Commits the pending agent and frame and hands the model over; null when
    // the area was never set. The model then belongs to the caller.
    MappingRawData *getMappingRawData();
    const QList<ContentProblem> &getProblems() const { return problems; }
    // The problems as the user reads them, one line each.
    QString getErrors() const { return ContentProblem::listText(problems); }

private:
    // A problem of the whole recording, tied to no frame or agent.
    void report(const QString &text);
    void commitAgent();
    void commitFrame();
    // Returns the stored copy of a text, so that names, ids, goals and beliefs
    // repeated over thousands of frames share one buffer.
    QString shared(const QString &text);
    // A copy, not a reference into the table of known lists: the next call
    // may put another list in the same slot.
    QStringList shared(const QStringList &list);

    // What was found for a text the last time the same buffer came in: the
    // reader hands a repeated text over in the buffer of its first copy, so
    // most texts are found without hashing their characters. The entry holds
    // a counted copy of the buffer it was given, so that buffer cannot be
    // freed and its address taken by another text while it is remembered.
    struct Known
    {
        QString given;
        QString stored;
        int agentNumber = -1;
    };
    static constexpr int knownSize = 256;
    // Where a text's buffer is remembered in a table of knownSize slots.
    static int slotOf(const QString &text);
    static Known &slotFor(std::array<Known, knownSize> &known, const QString &text);
    static bool sameBuffer(const QString &a, const QString &b);

    QList<ContentProblem> problems;
    QString recordingFolder;
    MappingRawData *mappingRawData = nullptr;
    Frame *currentFrame = nullptr;
    bool agentPending = false;
    bool framePending = false;
    bool handedOver = false;
    qsizetype lastFrameSize = 0;
    QHash<QString, int> agentNumbers;
    int nextAgentNumber = 0;
    QStringList timeUnits;
    QSet<QString> texts;
    std::array<Known, knownSize> knownTexts;
    std::array<Known, knownSize> knownIds;
    // The pending agent, placed in the model when it is committed: its
    // emotions in one block beside it, and goal and belief lists shared by
    // every agent that has the same.
    int agentNumber = 0;
    QPointF agentPosition;
    QString agentId;
    QList<Emotion> emotions;
    QStringList goals;
    QStringList beliefs;
    QSet<QStringList> lists;
    std::array<QStringList, knownSize> knownLists;
};

#endif
