#pragma once

#include "zr_message/src/zr_id.h"

#include <cstdint>
#include <vector>

class zr_Message;

// Anything that receives messages. Registrations go through zr_Messenger, which
// keeps plain pointers: a listener unregisters before it is destroyed.
class zr_MessageListener : public zr_Id {
public:
    // Lets the messenger drop the emptied lists under this object's id.
    virtual ~zr_MessageListener();
    virtual void onMessage(const zr_Message& message);
    // The listeners a propagating message goes on to; entities give their children.
    virtual std::vector<zr_MessageListener*> getChildListeners();

    // Sends the message to the listeners registered on this object's id.
    void sendMessage(const zr_Message& message);
    // Registers the listener for the message id on this object's id.
    void listen(std::int32_t messageId, zr_MessageListener* listener);
    void unlisten(std::int32_t messageId, zr_MessageListener* listener);
    // Registers the listener for broadcasts of the message id.
    static void listenGlobal(std::int32_t messageId, zr_MessageListener* listener);
    static void unlistenGlobal(std::int32_t messageId, zr_MessageListener* listener);

private:
    bool hasOwnLists = false; // something was registered under this object's id
};
