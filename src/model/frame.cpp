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
