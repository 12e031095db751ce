// The course runtime answers through a web channel; its answers come back to callbacks.
function withRuntime(work) {
  if (window.dmr) { work(window.dmr); return; }
  document.addEventListener("dmrready", function () { work(window.dmr); });
}
function markTerms(terms) {
  withRuntime(function (dmr) { dmr.HighlightTerms(terms); });
}
document.addEventListener("DOMContentLoaded", function () {
  withRuntime(function (dmr) {
    dmr.GetProp("lang", function (lang) {
      var span = document.getElementById("lang");
      if (span) span.textContent = lang;
    });
  });
});
