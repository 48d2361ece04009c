// Written into every topic page the viewer serves, where it runs in the page's
// sandbox. It tells the viewer which page is shown (so that the address and the
// contents tree follow links followed inside the page), marks the viewer's query
// words when asked, prints when asked, and opens links to the web (http, https,
// mailto) in a new browser tab, since sites refuse to be shown inside a frame.
(function () {
  'use strict';
  var EXTERNAL = /^\s*(https?:|mailto:)/i;
  var KEY_PREFIX = /^\/key\/[^/]+(?=\/topic\/)/;
  var framed = window.parent !== window;

  function openExternalLinksInTabs(root) {
    var links = root.querySelectorAll('a[href], area[href]');
    for (var i = 0; i < links.length; i++) {
      if (EXTERNAL.test(links[i].getAttribute('href') || '')) {
        links[i].target = '_blank';
        links[i].rel = 'noopener noreferrer';
      }
    }
  }

  function report() {
    if (!framed) return;
    var topic = location.pathname.replace(KEY_PREFIX, '') + location.hash;
    window.parent.postMessage({ chmsearch: 'shown', topic: topic, title: document.title }, '*');
  }

  function unmark() {
    var marks = document.querySelectorAll('mark.chmsearch-hit');
    for (var i = 0; i < marks.length; i++) {
      var mark = marks[i];
      mark.replaceWith(document.createTextNode(mark.textContent));
    }
    if (marks.length > 0 && document.body) document.body.normalize();
  }

  function escapeRegExp(text) {
    return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  }

  // Query words at word beginnings, as the search matches them.
  function mark(words) {
    unmark();
    if (!words || words.length === 0 || !document.body) return;
    var pattern = new RegExp('(^|[^\\p{L}\\p{N}])(' + words.map(escapeRegExp).join('|') + ')', 'giu');
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {
      acceptNode: function (node) {
        var parent = node.parentNode && node.parentNode.nodeName;
        return parent === 'SCRIPT' || parent === 'STYLE' ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
      },
    });
    var nodes = [];
    while (walker.nextNode()) nodes.push(walker.currentNode);
    var first = null;
    nodes.forEach(function (node) {
      var text = node.nodeValue;
      var matches = Array.from(text.matchAll(pattern));
      if (matches.length === 0) return;
      var fragment = document.createDocumentFragment();
      var last = 0;
      matches.forEach(function (match) {
        var start = match.index + match[1].length;
        fragment.append(text.slice(last, start));
        var hit = document.createElement('mark');
        hit.className = 'chmsearch-hit';
        hit.style.background = '#fde68a';
        hit.textContent = match[2];
        fragment.append(hit);
        if (!first) first = hit;
        last = start + match[2].length;
      });
      fragment.append(text.slice(last));
      node.replaceWith(fragment);
    });
    if (first && !location.hash) first.scrollIntoView({ block: 'center' });
  }

  window.addEventListener('message', function (event) {
    if (event.source !== window.parent || !event.data) return;
    if (event.data.chmsearch === 'highlight') mark(Array.isArray(event.data.words) ? event.data.words : []);
    else if (event.data.chmsearch === 'print') window.print();
  });
  document.addEventListener('click', function (event) {
    var link = event.target && event.target.closest ? event.target.closest('a[href], area[href]') : null;
    if (link && EXTERNAL.test(link.getAttribute('href') || '')) {
      link.target = '_blank';
      link.rel = 'noopener noreferrer';
    }
  }, true);
  window.addEventListener('hashchange', report);

  function ready() {
    openExternalLinksInTabs(document);
    report();
  }
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', ready);
  else ready();
})();
