#pragma once
// Channels of the page engine that never pass the request guard (peer connections, web
// transport sessions) are closed to publication pages.

class QWebEngineProfile;

namespace folia::ui {

// Removes the peer connection and web transport interfaces from every frame of every page of the
// profile before the page's own scripts run (once per profile).
void CloseUnguardedChannels(QWebEngineProfile* profile);
// Adds the engine switches that leave web transport out and keep peer connections off UDP;
// call before the application object exists.
void AddEngineSwitches();

}  // namespace folia::ui
