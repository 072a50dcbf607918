#include "frame.h"

#include "agent.h"

Frame::Frame(double time) : time(time) {}

Frame::~Frame()
{
    qDeleteAll(agents);
}

void Frame::addAgent(Agent *agent)
{
    agents.append(agent);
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
