/*
 * Keeps the agents of one time step in the order they were added and disposes of them with the
 * frame, reachable by a cursor or by number.
 */
#include "frame.h"

#include "agent.h"

Frame::Frame(double time) : time(time) {}

Frame::~Frame()
{
    for (Agent *agent : std::as_const(agents))
        Agent::dispose(agent);
}

void Frame::addAgent(Agent *agent)
{
    agents.append(agent);
}

void Frame::reserveAgents(qsizetype count)
{
    agents.reserve(count);
}

bool Frame::nextAgent()
{
    if (agentCursor < agents.size())
        ++agentCursor;
    return agentCursor < agents.size();
}

Agent *Frame::getCurrentAgent() const
{
    if (agentCursor < 0 || agentCursor >= agents.size())
        return nullptr;
    return agents.at(agentCursor);
}

const Agent *Frame::agentNumbered(int number) const
{
    // An agent whose number equals its position is found without a walk, as number 2 at position
    // 2; otherwise the list is searched.
    if (number >= 0 && number < agents.size() && agents.at(number)->getNumber() == number)
        return agents.at(number);
    for (const Agent *agent : agents) {
        if (agent->getNumber() == number)
            return agent;
    }
    return nullptr;
}
