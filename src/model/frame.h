#ifndef FRAME_H
#define FRAME_H

#include <QList>

class Agent;

// One time step: its time as written in the file and the agents present.
// A plain object, like Agent, for the same reason.
class Frame
{
public:
    explicit Frame(double time);
    ~Frame();
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;

    // Takes ownership: an agent made with new is deleted with the frame, one
    // placed in the model's arena is destroyed.
    void addAgent(Agent *agent);
    void reserveAgents(qsizetype count);

    double getTime() const { return time; }
    const QList<Agent *> &getAgents() const { return agents; }
    // The agent of that number; null when the frame leaves it out. Agents
    // are normally listed in the order of their numbers, but a frame may
    // leave some out or reorder them.
    const Agent *agentNumbered(int number) const;

    void resetAgentCursor() { agentCursor = 0; }
    bool nextAgent();
    // Null when the cursor is not on an agent.
    Agent *getCurrentAgent() const;

private:
    double time;
    QList<Agent *> agents;
    int agentCursor = 0;
};

#endif
