/*
 * Keeps pages shown in the engine from opening network channels that do not pass the request
 * guard. CloseUnguardedChannels adds a script to a profile, once; the engine runs it at document
 * creation, in the main world of every frame. The script removes the peer-connection and
 * web-transport constructors from each window it reaches. It also wraps the DOM calls and
 * accessors that can create or expose frames, so each new frame is closed the same way before page
 * code can use it. AddEngineSwitches appends Chromium flags to the environment variable that the
 * engine reads when it starts, so it has to run before the engine starts.
 */
#include "ui/confinement/closed_channels.h"

#include <QByteArray>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace folia::ui {

namespace {

// The name under which the script is stored in the profile's collection; CloseUnguardedChannels
// looks it up to avoid inserting the script twice.
constexpr const char* kScriptName = "folia-closed-channels";

// Runs in the page's own world of every frame before the page's scripts. Peer connections reach
// the network without passing the request guard, so their constructors are removed from the
// frame, and from every frame the page makes: a new frame's window is closed the same way before
// the page can reach it (after each call that can insert a frame, when a frame's window or
// document is read, and before the parser runs the next script of the page).
constexpr const char* kScript = R"JS(
(function () {
  'use strict';
  const names = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel',
    'RTCIceTransport', 'RTCSctpTransport', 'RTCDtlsTransport', 'RTCRtpSender', 'RTCRtpReceiver',
    'RTCRtpTransceiver', 'RTCSessionDescription', 'RTCIceCandidate', 'RTCCertificate',
    'RTCDTMFSender', 'RTCError', 'RTCErrorEvent', 'RTCPeerConnectionIceEvent',
    'RTCPeerConnectionIceErrorEvent', 'RTCDataChannelEvent', 'RTCTrackEvent',
    'RTCEncodedAudioFrame', 'RTCEncodedVideoFrame', 'WebTransport', 'WebTransportError',
    'WebTransportBidirectionalStream', 'WebTransportDatagramDuplexStream'];
  const marks = new WeakMap();
  function closeFrames(win) {
    let count = 0;
    try { count = win.length; } catch (e) { return; }
    for (let i = 0; i < count; i++) {
      let child = null;
      try { child = win[i]; } catch (e) { continue; }
      closeWindow(child);
    }
  }
  function wrapMethod(win, proto, name) {
    const d = proto && Object.getOwnPropertyDescriptor(proto, name);
    if (!d || typeof d.value !== 'function') return;
    const original = d.value;
    const wrapped = function () {
      try { return original.apply(this, arguments); } finally { closeFrames(win); }
    };
    Object.defineProperty(proto, name, {value: wrapped, writable: false, configurable: false,
                                        enumerable: d.enumerable});
  }
  function wrapAccessor(win, proto, name) {
    const d = proto && Object.getOwnPropertyDescriptor(proto, name);
    if (!d || !d.configurable) return;
    const get = d.get && function () {
      closeFrames(win);
      const value = d.get.call(this);
      closeFrames(win);
      return value;
    };
    const set = d.set && function (value) {
      try { d.set.call(this, value); } finally { closeFrames(win); }
    };
    Object.defineProperty(proto, name, {get: get, set: set, configurable: false,
                                        enumerable: d.enumerable});
  }
  function closeWindow(win) {
    let global;
    try { global = win.window; if (!global || !global.Node) return; } catch (e) { return; }
    if (marks.get(global) === global.document) { closeFrames(global); return; }
    marks.set(global, global.document);
    for (const name of names) {
      try { delete global[name]; } catch (e) {}
      try {
        if (name in global)
          Object.defineProperty(global, name, {value: undefined, writable: false,
                                               configurable: false});
      } catch (e) {}
    }
    if (!global.__foliaFramesClosed) {
      Object.defineProperty(global, '__foliaFramesClosed', {value: true});
      const methods = [
        [global.Node, ['appendChild', 'insertBefore', 'replaceChild']],
        [global.Element, ['append', 'prepend', 'after', 'before', 'replaceWith',
                          'replaceChildren', 'insertAdjacentElement', 'insertAdjacentHTML',
                          'setHTML', 'setHTMLUnsafe']],
        [global.CharacterData, ['after', 'before', 'replaceWith']],
        [global.DocumentType, ['after', 'before', 'replaceWith']],
        [global.Document, ['write', 'writeln', 'append', 'prepend', 'replaceChildren',
                           'execCommand', 'open']],
        [global.DocumentFragment, ['append', 'prepend', 'replaceChildren']],
        [global.Range, ['insertNode', 'surroundContents']],
        [global.ShadowRoot, ['setHTMLUnsafe']],
      ];
      for (const [type, list] of methods)
        for (const name of list) if (type) wrapMethod(global, type.prototype, name);
      const accessors = [
        [global.Element, ['innerHTML', 'outerHTML']],
        [global.ShadowRoot, ['innerHTML']],
        [global.Document, ['body']],
        [global.HTMLIFrameElement, ['contentWindow', 'contentDocument']],
        [global.HTMLFrameElement, ['contentWindow', 'contentDocument']],
        [global.HTMLObjectElement, ['contentWindow', 'contentDocument']],
      ];
      for (const [type, list] of accessors)
        for (const name of list) if (type) wrapAccessor(global, type.prototype, name);
      for (const type of [global.HTMLObjectElement, global.HTMLEmbedElement, global.HTMLIFrameElement])
        if (type) wrapMethod(global, type.prototype, 'getSVGDocument');
    }
    try {
      new global.MutationObserver(function () { closeFrames(global); })
          .observe(global.document, {childList: true, subtree: true});
    } catch (e) {}
    closeFrames(global);
  }
  closeWindow(window);
})();
)JS";

}  // namespace

// The name lookup comes first, so calling this again for the same profile adds no second copy.
void CloseUnguardedChannels(QWebEngineProfile* profile) {
    QWebEngineScriptCollection* scripts = profile->scripts();
    if (!scripts->find(QString::fromLatin1(kScriptName)).isEmpty()) return;
    QWebEngineScript script;
    script.setName(QString::fromLatin1(kScriptName));
    script.setSourceCode(QString::fromUtf8(kScript));
    // DocumentCreation runs the script before any of the page's scripts, and MainWorld lets it
    // change the same globals the page sees; a script in an isolated world would leave the page's
    // constructors in place.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    // Each sub-frame also gets its own run, besides the closing the script does from the parent
    // frame.
    script.setRunsOnSubFrames(true);
    scripts->insert(script);
}

void AddEngineSwitches() {
    // Web transport sessions (QUIC) never pass the request guard: the engine leaves the interface
    // out. Peer connections keep to relayed TCP, which the page script then cannot create.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const QByteArray ours =
        "--disable-blink-features=WebTransport "
        "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    // The whole pair is checked as one substring, so a second call adds nothing; any flags already
    // set are kept, and ours are appended after a space.
    if (flags.contains(ours)) return;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags.isEmpty() ? ours : flags + ' ' + ours));
}

}  // namespace folia::ui
