// The viewer page: help set title, contents tree, keyword index, search as you
// type, and the topic shown beside them, whose address the page's own address
// carries ("#/topic/<file>/<page>"), so that a reload or a shared link opens it.
//
// Every text that comes from a help file (titles, contents entries, keywords,
// summaries) is put into the page as text (textContent, text nodes), never as
// markup, and only the server's own topic URLs are ever used as link targets.
'use strict';

const SEARCH_DELAY_MS = 200;
const INDEX_ROW_HEIGHT = 22;
const INDEX_OVERSCAN_ROWS = 10;
const NARROW_WINDOW = window.matchMedia('(max-width: 720px)');

const byId = (id) => document.getElementById(id);

function isTopicUrl(url) {
  return typeof url === 'string' && url.startsWith('/topic/');
}

async function fetchJson(url) {
  const response = await fetch(url, { headers: { Accept: 'application/json' } });
  if (!response.ok) throw new Error(`${url}: ${response.status}`);
  return response.json();
}

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function topicLink(url, text, className) {
  const link = element('a', className, text);
  if (isTopicUrl(url)) {
    link.href = url;
    link.addEventListener('click', (event) => {
      if (event.button !== 0 || event.ctrlKey || event.metaKey || event.shiftKey) return;
      event.preventDefault();
      showTopic(url);
    });
  }
  return link;
}

// --- Current topic -----------------------------------------------------------

let currentLink = null;
let shownTopic = '';
// Words to mark in the topic: those of the search whose result was opened.
let highlightWords = [];

function topicFromAddress() {
  const hash = decodeURIComponent(location.hash.slice(1));
  return isTopicUrl(hash) ? hash : '';
}

function topicWithoutFragment(url) {
  return url.replace(/#.*$/, '');
}

function markCurrent(link) {
  if (currentLink) currentLink.classList.remove('current');
  currentLink = link;
  if (!link) return;
  link.classList.add('current');
  for (let node = link.parentElement; node && node.id !== 'contents-tree'; node = node.parentElement) {
    if (node.tagName === 'DETAILS') node.open = true;
  }
  link.scrollIntoView({ block: 'nearest' });
}

// The contents entry of the topic shown, its fragment first, then its page.
function followInTree(topic) {
  const links = [...byId('contents-tree').querySelectorAll('a[href]')];
  const page = topicWithoutFragment(topic);
  const link = links.find((a) => a.getAttribute('href') === topic) ??
    links.find((a) => topicWithoutFragment(a.getAttribute('href')) === page);
  markCurrent(link ?? null);
}

function setAddress(topic) {
  const address = `#${topic}`;
  if (location.hash !== address) history.replaceState(null, '', address);
  byId('open-tab').href = topic;
}

function showTopic(url, words = []) {
  if (!isTopicUrl(url)) return;
  highlightWords = words;
  shownTopic = url;
  byId('topic').src = url;
  setAddress(url);
  followInTree(url);
  if (NARROW_WINDOW.matches) setSidebarOpen(false);
}

// The topic page says which page it shows, also after a link followed inside it.
function onTopicMessage(event) {
  if (event.source !== byId('topic').contentWindow || !event.data || event.data.chmsearch !== 'shown') return;
  const topic = String(event.data.topic ?? '');
  if (!isTopicUrl(topic)) return;
  if (topicWithoutFragment(topic) !== topicWithoutFragment(shownTopic)) highlightWords = [];
  shownTopic = topic;
  setAddress(topic);
  followInTree(topic);
  if (highlightWords.length > 0) event.source.postMessage({ chmsearch: 'highlight', words: highlightWords }, '*');
}

// --- Help set, files and contents --------------------------------------------

function renderFiles(files) {
  const list = byId('file-list');
  list.replaceChildren(...files.map((file) => {
    const item = element('li', file.state === 'readable' ? null : 'file-problem');
    item.append(element('span', 'file-name', file.name), ' \u2014 ', element('span', 'file-title', file.title || ''));
    item.append(' ', element('span', 'file-state', file.state === 'readable' ? '' : `(${file.reason})`));
    return item;
  }));
}

async function refreshFiles() {
  const helpSet = await fetchJson('/api/helpset');
  renderFiles(Array.isArray(helpSet.files) ? helpSet.files : []);
  return helpSet;
}

function contentsItem(node) {
  const item = element('li');
  const label = isTopicUrl(node.url) ? topicLink(node.url, node.name) : element('span', 'heading', node.name);
  if (!Array.isArray(node.children) || node.children.length === 0) {
    item.className = 'leaf';
    item.append(label);
    return item;
  }
  const details = element('details');
  const summary = element('summary');
  summary.append(label);
  const list = element('ul');
  for (const child of node.children) list.append(contentsItem(child));
  details.append(summary, list);
  item.append(details);
  return item;
}

function renderContents(nodes) {
  byId('contents-tree').replaceChildren(...nodes.map(contentsItem));
}

// --- Keyword index -------------------------------------------------------------

let keywords = null;
let lowerKeywords = [];
let selectedKeyword = -1;

function indexRow(index) {
  const keyword = keywords[index];
  const row = element('div', index === selectedKeyword ? 'index-row selected' : 'index-row');
  row.setAttribute('role', 'option');
  row.dataset.index = String(index);
  row.style.top = `${index * INDEX_ROW_HEIGHT}px`;
  row.style.paddingLeft = `${0.3 + (keyword.d ?? 0) * 1.2}rem`;
  row.append(keyword.k);
  if (keyword.s) row.append(' ', element('span', 'see-also', `see ${keyword.s}`));
  return row;
}

// Only the rows in view (and a few around them) exist, so that an index of tens
// of thousands of keywords scrolls as lightly as a short one.
function renderIndexRows() {
  if (!keywords) return;
  const list = byId('index-list');
  const first = Math.max(0, Math.floor(list.scrollTop / INDEX_ROW_HEIGHT) - INDEX_OVERSCAN_ROWS);
  const count = Math.ceil(list.clientHeight / INDEX_ROW_HEIGHT) + 2 * INDEX_OVERSCAN_ROWS;
  const rows = [];
  for (let i = first; i < Math.min(keywords.length, first + count); i++) rows.push(indexRow(i));
  byId('index-rows').replaceChildren(...rows);
}

function selectKeyword(index, scroll) {
  selectedKeyword = index;
  if (scroll && index >= 0) byId('index-list').scrollTop = index * INDEX_ROW_HEIGHT;
  renderIndexRows();
}

// The first keyword that begins with what was typed, else the first after it.
function keywordFor(text) {
  const wanted = text.trim().toLowerCase();
  if (wanted === '') return -1;
  let after = -1;
  for (let i = 0; i < lowerKeywords.length; i++) {
    if ((keywords[i].d ?? 0) !== 0) continue;
    if (lowerKeywords[i].startsWith(wanted)) return i;
    if (after < 0 && lowerKeywords[i] > wanted) after = i;
  }
  return after;
}

function findKeywordByName(name) {
  const wanted = name.trim().toLowerCase();
  const exact = lowerKeywords.findIndex((keyword) => keyword === wanted);
  return exact >= 0 ? exact : keywordFor(name);
}

function openKeyword(index) {
  if (index < 0 || !keywords) return;
  const keyword = keywords[index];
  selectKeyword(index, false);
  const choices = byId('index-choices');
  if (keyword.s && !(keyword.t?.length)) {
    const target = findKeywordByName(keyword.s);
    byId('index-filter').value = keyword.s;
    if (target >= 0) selectKeyword(target, true);
    choices.hidden = true;
    return;
  }
  const topics = Array.isArray(keyword.t) ? keyword.t : [];
  if (topics.length === 1) {
    choices.hidden = true;
    showTopic(topics[0][1]);
    return;
  }
  byId('index-choices-title').textContent = `${topics.length} topics for \u201c${keyword.k}\u201d`;
  byId('index-topics').replaceChildren(...topics.map(([title, url]) => {
    const item = element('li');
    item.append(topicLink(url, title || keyword.k, 'index-topic'));
    return item;
  }));
  choices.hidden = topics.length === 0;
}

async function loadIndex() {
  if (keywords) return;
  byId('index-status').textContent = 'Loading the index\u2026';
  keywords = [];
  const loaded = await fetchJson('/api/index');
  keywords = Array.isArray(loaded) ? loaded : [];
  lowerKeywords = keywords.map((keyword) => String(keyword.k).toLowerCase());
  byId('index-rows').style.height = `${keywords.length * INDEX_ROW_HEIGHT}px`;
  byId('index-status').textContent = keywords.length === 0
    ? 'This help set has no keyword index.'
    : `${keywords.length} keywords`;
  renderIndexRows();
  if (byId('index-filter').value) selectKeyword(keywordFor(byId('index-filter').value), true);
}

function setUpIndex() {
  byId('index-list').addEventListener('scroll', renderIndexRows);
  byId('index-filter').addEventListener('input', () => selectKeyword(keywordFor(byId('index-filter').value), true));
  byId('index-filter').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') openKeyword(selectedKeyword);
    else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      const step = event.key === 'ArrowDown' ? 1 : -1;
      selectKeyword(Math.min(Math.max(selectedKeyword + step, 0), (keywords?.length ?? 1) - 1), true);
    }
  });
  byId('index-rows').addEventListener('click', (event) => {
    const row = event.target.closest('.index-row');
    if (row) openKeyword(Number(row.dataset.index));
  });
}

// --- Search ------------------------------------------------------------------

let searchTimer = 0;
let searchSequence = 0;
let lastSearch = null;

function queryWords(query) {
  return query
    .replace(/"/g, ' ')
    .split(/\s+/)
    .filter((word) => word.length > 0)
    .sort((a, b) => b.length - a.length);
}

function escapeRegExp(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

// The summary as text nodes, with the query's words (at word beginnings) marked.
function highlighted(text, words) {
  const fragment = document.createDocumentFragment();
  if (words.length === 0) {
    fragment.append(text);
    return fragment;
  }
  const pattern = new RegExp(`(^|[^\\p{L}\\p{N}])(${words.map(escapeRegExp).join('|')})`, 'giu');
  let last = 0;
  for (const match of text.matchAll(pattern)) {
    const start = match.index + match[1].length;
    fragment.append(text.slice(last, start), element('mark', null, match[2]));
    last = start + match[2].length;
  }
  fragment.append(text.slice(last));
  return fragment;
}

function resultItem(result, words) {
  const item = element('li');
  const title = topicLink(result.url, result.topicTitle, 'result-title');
  title.addEventListener('click', () => { highlightWords = words; });
  const meta = element('div', 'result-meta');
  meta.append(element('span', 'result-rank', Number(result.rank).toFixed(3)), ' \u00b7 ',
    element('span', 'result-chm', result.chmTitle));
  item.append(title, meta);
  if (result.summary) {
    const summary = element('p', 'result-summary');
    summary.append(highlighted(result.summary, words));
    item.append(summary);
  }
  return item;
}

function renderUnavailable(files, indexing = []) {
  const list = byId('unavailable');
  list.replaceChildren(
    ...files.map((file) => element('li', null,
      `${file.name}: ${file.reason}; ${file.searched ? 'what can be read of it is searched' : 'its topics are not searched'}`)),
    ...indexing.map((name) => element('li', null,
      `${name}: still being indexed; its topics are searched once that is done`)));
  list.hidden = files.length === 0 && indexing.length === 0;
}

function renderResults(data, search, append) {
  const words = queryWords(search.query);
  const results = Array.isArray(data.results) ? data.results : [];
  const items = results.map((result) => resultItem(result, words));
  if (append) byId('results').append(...items);
  else byId('results').replaceChildren(...items);
  const shown = byId('results').children.length;
  const total = Number(data.total ?? shown);
  const kind = search.prefix ? 'word beginnings' : 'whole words';
  byId('search-status').textContent = total === 0
    ? `Nothing found for ${search.query} (${kind})`
    : `${total} ${total === 1 ? 'topic' : 'topics'} found (${kind})${shown < total ? `, ${shown} shown` : ''}`;
  byId('more-results').hidden = shown >= total;
  renderUnavailable(Array.isArray(data.unavailable) ? data.unavailable : [],
    Array.isArray(data.indexing) ? data.indexing : []);
  if (Array.isArray(data.unavailable) && data.unavailable.length > 0) refreshFiles().catch(() => {});
}

async function runSearch(search, append = false) {
  const sequence = ++searchSequence;
  if (search.query === '') {
    byId('results').replaceChildren();
    byId('search-status').textContent = '';
    byId('more-results').hidden = true;
    return;
  }
  showPanel('results');
  if (!append) byId('search-status').textContent = 'Searching\u2026';
  const parameters = new URLSearchParams({ q: search.query });
  if (search.prefix) parameters.set('prefix', '1');
  if (append) parameters.set('start', String(byId('results').children.length));
  try {
    const data = await fetchJson(`/api/search?${parameters}`);
    if (sequence !== searchSequence) return;
    lastSearch = search;
    renderResults(data, search, append);
  } catch (error) {
    if (sequence === searchSequence) byId('search-status').textContent = 'The search failed.';
  }
}

// While typing, the words match as beginnings (the last one is still being
// written); Enter, or the whole-words switch, asks for whole words.
function currentSearch(wholeWords) {
  return { query: byId('search-box').value.trim(), prefix: !wholeWords && !byId('whole-words').checked };
}

function scheduleSearch(delay, wholeWords = false) {
  clearTimeout(searchTimer);
  const search = currentSearch(wholeWords);
  searchTimer = setTimeout(() => runSearch(search), delay);
}

function setUpSearch() {
  byId('search-box').addEventListener('input', () => scheduleSearch(SEARCH_DELAY_MS));
  byId('search-form').addEventListener('submit', (event) => {
    event.preventDefault();
    scheduleSearch(0, true);
  });
  byId('whole-words').addEventListener('change', () => scheduleSearch(0));
  byId('more-results').addEventListener('click', () => {
    if (lastSearch) runSearch(lastSearch, true);
  });
}

// --- Panels and toolbar ------------------------------------------------------

const PANELS = ['contents', 'index', 'results'];

function showPanel(name) {
  for (const panel of PANELS) {
    byId(`${panel}-panel`).hidden = panel !== name;
    byId(`${panel}-tab`).setAttribute('aria-selected', String(panel === name));
  }
  if (name === 'index') {
    loadIndex().catch(() => { byId('index-status').textContent = 'The index could not be loaded.'; });
    requestAnimationFrame(renderIndexRows);
  }
}

function setSidebarOpen(open) {
  const folded = NARROW_WINDOW.matches ? 'sidebar-open' : 'sidebar-folded';
  document.body.classList.toggle(folded, NARROW_WINDOW.matches ? open : !open);
  byId('sidebar-toggle').setAttribute('aria-expanded', String(open));
}

function sidebarIsOpen() {
  return NARROW_WINDOW.matches
    ? document.body.classList.contains('sidebar-open')
    : !document.body.classList.contains('sidebar-folded');
}

function setUpToolbar() {
  for (const panel of PANELS) byId(`${panel}-tab`).addEventListener('click', () => showPanel(panel));
  byId('back').addEventListener('click', () => history.back());
  byId('forward').addEventListener('click', () => history.forward());
  byId('print').addEventListener('click', () => byId('topic').contentWindow?.postMessage({ chmsearch: 'print' }, '*'));
  byId('sidebar-toggle').addEventListener('click', () => setSidebarOpen(!sidebarIsOpen()));
  NARROW_WINDOW.addEventListener('change', () => {
    document.body.classList.remove('sidebar-open', 'sidebar-folded');
    byId('sidebar-toggle').setAttribute('aria-expanded', String(!NARROW_WINDOW.matches));
  });
  byId('about').addEventListener('click', () => {
    const panel = byId('about-panel');
    panel.hidden = !panel.hidden;
    byId('about').setAttribute('aria-expanded', String(!panel.hidden));
    if (!panel.hidden) refreshFiles().catch(() => {});
  });
  window.addEventListener('message', onTopicMessage);
  // An address typed or pasted while the viewer is open.
  window.addEventListener('hashchange', () => {
    const topic = topicFromAddress();
    if (topic && topic !== shownTopic) showTopic(topic);
  });
}

// --- Start -------------------------------------------------------------------

async function start() {
  setUpToolbar();
  setUpSearch();
  setUpIndex();
  if (NARROW_WINDOW.matches) byId('sidebar-toggle').setAttribute('aria-expanded', 'false');
  const helpSet = await refreshFiles();
  document.title = helpSet.title || 'Help';
  byId('help-title').textContent = helpSet.title || 'Help';
  renderContents(await fetchJson('/api/contents'));
  showTopic(topicFromAddress() || helpSet.defaultTopic);
  document.body.dataset.ready = 'true';
}

start().catch((error) => {
  byId('search-status').textContent = 'The help set could not be loaded.';
  console.error(error);
});
