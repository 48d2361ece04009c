// The viewer page: help set title, contents tree, search as you type.
//
// Every text that comes from a help file (titles, contents entries, summaries) is
// put into the page as text (textContent, text nodes), never as markup, and only
// the server's own topic URLs are ever used as link targets.
'use strict';

const SEARCH_DELAY_MS = 250;
const FLAG_LABELS = {
  prefix: 'Match word beginnings',
  titles: 'Titles only',
  stemming: 'Similar words',
  synonyms: 'Synonyms',
  stopwords: 'Skip common words',
};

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
    link.target = 'topic';
  }
  return link;
}

// --- Current topic -----------------------------------------------------------

let currentLink = null;

function markCurrent(link) {
  if (currentLink) currentLink.classList.remove('current');
  currentLink = link;
  if (link) link.classList.add('current');
}

function showTopic(url) {
  if (isTopicUrl(url)) byId('topic').src = url;
}

// --- Help set and contents ---------------------------------------------------

function renderFlags(flags) {
  const fieldset = byId('search-flags');
  for (const name of flags) {
    if (!(name in FLAG_LABELS)) continue;
    const label = element('label');
    const box = element('input');
    box.type = 'checkbox';
    box.name = name;
    box.dataset.flag = name;
    box.addEventListener('change', () => scheduleSearch(0));
    label.append(box, ' ', FLAG_LABELS[name]);
    fieldset.append(label);
  }
  fieldset.hidden = fieldset.querySelectorAll('input').length === 0;
}

function contentsItem(node) {
  const item = element('li');
  const label = isTopicUrl(node.url)
    ? topicLink(node.url, node.name)
    : element('span', 'heading', node.name);
  if (label.tagName === 'A') label.addEventListener('click', () => markCurrent(label));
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
  const tree = byId('contents-tree');
  tree.replaceChildren(...nodes.map(contentsItem));
}

// --- Search ------------------------------------------------------------------

let searchTimer = 0;
let searchSequence = 0;

function selectedFlags() {
  return [...byId('search-flags').querySelectorAll('input:checked')].map((box) => box.dataset.flag);
}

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
  title.addEventListener('click', () => markCurrent(title));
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

function renderResults(data, query) {
  const words = queryWords(query);
  const results = Array.isArray(data.results) ? data.results : [];
  byId('results').replaceChildren(...results.map((result) => resultItem(result, words)));
  const total = Number(data.total ?? results.length);
  byId('search-status').textContent =
    total === 0 ? `Nothing found for ${query}` : `${total} ${total === 1 ? 'topic' : 'topics'} found`;
}

async function runSearch() {
  const query = byId('search-box').value.trim();
  const sequence = ++searchSequence;
  if (query === '') {
    byId('results').replaceChildren();
    byId('search-status').textContent = '';
    return;
  }
  showPanel('results');
  byId('search-status').textContent = 'Searching\u2026';
  const parameters = new URLSearchParams({ q: query });
  for (const flag of selectedFlags()) parameters.set(flag, '1');
  try {
    const data = await fetchJson(`/api/search?${parameters}`);
    if (sequence === searchSequence) renderResults(data, query);
  } catch (error) {
    if (sequence === searchSequence) byId('search-status').textContent = 'The search failed.';
  }
}

function scheduleSearch(delay) {
  clearTimeout(searchTimer);
  searchTimer = setTimeout(runSearch, delay);
}

// --- Panels ------------------------------------------------------------------

function showPanel(name) {
  const contents = name === 'contents';
  byId('contents-panel').hidden = !contents;
  byId('results-panel').hidden = contents;
  byId('contents-tab').setAttribute('aria-selected', String(contents));
  byId('results-tab').setAttribute('aria-selected', String(!contents));
}

// --- Start -------------------------------------------------------------------

async function start() {
  byId('search-box').addEventListener('input', () => scheduleSearch(SEARCH_DELAY_MS));
  byId('search-form').addEventListener('submit', (event) => {
    event.preventDefault();
    scheduleSearch(0);
  });
  byId('contents-tab').addEventListener('click', () => showPanel('contents'));
  byId('results-tab').addEventListener('click', () => showPanel('results'));

  const helpSet = await fetchJson('/api/helpset');
  document.title = helpSet.title || 'Help';
  byId('help-title').textContent = helpSet.title || 'Help';
  renderFlags(Array.isArray(helpSet.flags) ? helpSet.flags : []);
  showTopic(helpSet.defaultTopic);
  renderContents(await fetchJson('/api/contents'));
  document.body.dataset.ready = 'true';
}

start().catch((error) => {
  byId('search-status').textContent = 'The help set could not be loaded.';
  console.error(error);
});
