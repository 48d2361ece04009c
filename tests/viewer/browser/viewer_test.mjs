// End-to-end check of the web viewer in headless Chromium, run by test_viewer with
// a server it has started:  node viewer_test.mjs MODE OPENING_URL CHROMIUM [FILE]
//   sample    the bundled sample help set: the whole tree, a partial word finding
//             hits, whole words on Enter, a result opened with its words marked,
//             a link into a merged file followed by the address and the tree,
//             back and forward, a reload keeping the topic, a narrow window
//   escaping  the fixture whose titles hold <script> tags: shown as text, never
//             run; its page of external links opens them in a new tab and shows
//             a page of the set in a frame of its own
//   removal   a copy of the sample set whose merged FILE is taken away while it
//             is served, and put back
//   sdk       the SDK's help set from the corpus: every entry of its sitemaps in
//             the tree, the index filter, a keyword with several topics
import { renameSync } from 'node:fs';
import { chromium } from 'playwright-core';

const [mode, openingUrl, executablePath, file] = process.argv.slice(2);
const screenshotFolder = process.env.CHMSEARCH_SCREENSHOTS;

function check(condition, message) {
  if (!condition) throw new Error(`check failed: ${message}`);
  console.log(`ok - ${message}`);
}

async function text(locator) {
  return (await locator.textContent())?.trim();
}

async function screenshot(page, name) {
  if (screenshotFolder) await page.screenshot({ path: `${screenshotFolder}/${mode}-${name}.png` });
}

async function waitReady(page) {
  await page.locator('body[data-ready="true"]').waitFor();
}

async function openViewer(page) {
  await page.goto(openingUrl);
  await waitReady(page);
}

function topicFrame(page) {
  return page.frameLocator('#topic');
}

function frameUrl(page) {
  return page.frames().find((frame) => frame.parentFrame() === page.mainFrame())?.url() ?? '';
}

async function waitForAddress(page, topic) {
  await page.waitForFunction((wanted) => location.hash === `#${wanted}`, topic);
}

async function search(page, query) {
  await page.locator('#search-box').fill(query);
  await page.locator('#search-status').filter({ hasText: /found/ }).waitFor();
  return page.locator('#results li').first();
}

async function treeEntries(page) {
  return page.locator('#contents-tree a, #contents-tree span.heading').count();
}

async function sample(page) {
  await openViewer(page);
  check((await text(page.locator('#help-title'))) === 'Lighthouse Notes Help', 'the page shows the help set title');
  check(await treeEntries(page) === 11, 'the tree holds every entry of the four files');
  check(await page.locator('#contents-tree a', { hasText: 'Choosing a printer' }).count() === 1,
    'the contents tree holds printing.chm, merged by a merged file');
  await waitForAddress(page, '/topic/0/welcome.htm');
  check(true, 'the address names the default topic');

  await search(page, 'automat');
  check(/^\d+ topics? found/.test(await text(page.locator('#search-status'))), 'a partial word finds hits while typing');
  await page.locator('#search-box').press('Enter');
  await page.locator('#search-status').filter({ hasText: 'Nothing found' }).waitFor();
  check(true, 'Enter searches whole words, and the partial word is none');

  const first = await search(page, 'automatically');
  check((await text(first.locator('.result-title'))) === 'Getting started', 'the first result is "Getting started"');
  check((await text(first.locator('.result-summary mark'))) === 'automatically', 'the query word is highlighted');
  await first.locator('.result-title').click();
  const heading = topicFrame(page).locator('h1');
  await heading.filter({ hasText: 'Getting started' }).waitFor();
  await topicFrame(page).locator('mark.chmsearch-hit').first().waitFor();
  check((await text(topicFrame(page).locator('mark.chmsearch-hit').first())).toLowerCase() === 'automatically',
    'the query word is marked in the topic shown');
  await waitForAddress(page, '/topic/0/getting_started.htm');
  check(true, 'the address names the topic opened from the results');

  await topicFrame(page).locator('a', { hasText: 'Formatting text' }).click();
  await heading.filter({ hasText: 'Formatting text' }).waitFor();
  await waitForAddress(page, '/topic/1/formatting.htm');
  check(true, 'a link followed inside the topic changes the address');
  await page.locator('#contents-tab').click();
  check((await text(page.locator('#contents-tree a.current'))) === 'Formatting text', 'the tree follows the topic');
  check((await page.locator('#open-tab').getAttribute('href')) === '/topic/1/formatting.htm',
    '"open in a tab" opens the topic shown');

  const shown = page.frames().find((frame) => frame.parentFrame() === page.mainFrame());
  await shown.evaluate(() => { window.print = () => { document.body.dataset.printed = 'topic'; }; });
  await page.locator('#print').click();
  await topicFrame(page).locator('body[data-printed="topic"]').waitFor();
  check(true, '"print" prints the topic alone');

  await page.locator('#back').click();
  await heading.filter({ hasText: 'Getting started' }).waitFor();
  await waitForAddress(page, '/topic/0/getting_started.htm');
  check(true, 'back shows the topic before');
  await page.locator('#forward').click();
  await heading.filter({ hasText: 'Formatting text' }).waitFor();
  check(true, 'forward shows it again');

  await page.reload();
  await waitReady(page);
  await heading.filter({ hasText: 'Formatting text' }).waitFor();
  check(frameUrl(page).endsWith('/topic/1/formatting.htm'), 'a reload keeps the topic');
  await screenshot(page, 'wide');

  await page.setViewportSize({ width: 560, height: 800 });
  check(!(await page.locator('#sidebar').isVisible()), 'a narrow window folds the side panel');
  await page.locator('#sidebar-toggle').click();
  check(await page.locator('#sidebar').isVisible(), 'the side panel opens on request');
  await screenshot(page, 'narrow');
}

async function escaping(page) {
  const title = '<script>window.titleRan=1</script> Tricky Help';
  const topicTitle = '<script>window.topicRan=1</script>Lantern intro';
  await openViewer(page);
  check((await text(page.locator('#help-title'))) === title, 'the <script> title shows as text');
  check((await page.title()) === title, 'the document title is the same text');
  const contentsEntry = page.locator('#contents-tree a').first();
  check((await text(contentsEntry)) === topicTitle, 'a <script> contents entry shows as text');

  const first = await search(page, 'lanterns');
  check((await text(first.locator('.result-chm'))) === title, 'a <script> CHM title in a result shows as text');
  check(await page.evaluate(() => window.titleRan === undefined && window.topicRan === undefined),
    'no script from a title ran in the viewer page');

  await page.locator('#contents-tab').click();
  await page.locator('#contents-tree a', { hasText: 'Isolation' }).click();
  const verdict = topicFrame(page).locator('#verdict');
  await verdict.filter({ hasText: /isolated|reached/ }).waitFor();
  check((await text(verdict)) === 'isolated', 'a topic page\'s script cannot reach the viewer page');
  check(await page.evaluate(() => document.body.dataset.reached === undefined), 'the viewer page is untouched');

  await page.locator('#contents-tree a', { hasText: 'Links out' }).click();
  const web = topicFrame(page).locator('#web');
  await web.waitFor();
  check((await web.getAttribute('target')) === '_blank', 'an external link opens in a new browser tab');
  check((await topicFrame(page).locator('#mail').getAttribute('target')) === '_blank', 'so does a mailto link');
  await page.context().route('https://example.com/**', (route) => route.fulfill({ body: 'outside', contentType: 'text/plain' }));
  const [popup] = await Promise.all([page.waitForEvent('popup'), web.click()]);
  await popup.waitForURL('https://example.com/lanterns');
  check((await popup.locator('body').textContent()).includes('outside'), 'the new tab shows the link\'s target');
  await popup.close();
  const framed = topicFrame(page).frameLocator('#framed').locator('h1');
  await framed.filter({ hasText: 'Charts' }).waitFor();
  check(true, 'a topic page shows a page of the set in a frame of its own');
  await screenshot(page, 'links');
}

async function removal(page) {
  await openViewer(page);
  renameSync(file, `${file}.away`);
  await search(page, 'bold');
  await page.locator('#unavailable li').filter({ hasText: 'editing.chm' }).waitFor();
  check((await text(page.locator('#unavailable li'))).includes('missing'),
    'beside the results the viewer names the removed file and why');
  await page.locator('#contents-tab').click();
  await page.locator('#contents-tree a', { hasText: 'Formatting text' }).click();
  await topicFrame(page).locator('#unavailable').waitFor();
  check((await text(topicFrame(page).locator('body'))).includes('editing.chm'), 'its pages name the file');
  await page.locator('#about').click();
  await page.locator('#file-list li.file-problem').filter({ hasText: 'editing.chm' }).waitFor();
  check(true, 'the help-set information shows the file as it is now');
  await screenshot(page, 'removed');

  renameSync(`${file}.away`, file);
  await page.locator('#contents-tree a', { hasText: 'Working with tables' }).click();
  await topicFrame(page).locator('h1').filter({ hasText: 'Working with tables' }).waitFor();
  check(true, 'the file\'s pages show again once it is back');
  await search(page, 'bold ');
  check(await page.locator('#unavailable').isHidden(), 'and nothing is reported missing any more');
}

async function sdk(page) {
  await openViewer(page);
  check(await treeEntries(page) === 509, 'the tree holds every entry of the set\'s four sitemaps');
  const references = page.locator('#contents-tree details > summary', { hasText: /^HTML Help References$/ });
  check(await references.count() === 1, '"HTML Help References" has children');
  check(await page.locator('#contents-tree a', { hasText: 'HTML Help API Reference' }).count() === 1,
    'the entries after the merged hhaxref.chm are there');

  await page.locator('#index-tab').click();
  await page.locator('#index-status').filter({ hasText: 'keywords' }).waitFor();
  await page.locator('#index-filter').pressSequentially('merg');
  await page.locator('.index-row.selected').filter({ hasText: /^merg/ }).waitFor();
  check((await text(page.locator('.index-row.selected'))).startsWith('merg'), 'the index filter jumps as you type');
  check(await page.locator('.index-row').count() < 200, 'the index renders only the rows in view');
  await page.locator('#index-filter').press('Enter');
  await topicFrame(page).locator('h1, h2').first().waitFor();
  check(true, 'Enter opens the keyword\'s topic');
  await screenshot(page, 'index');

  await search(page, 'contr');
  check(Number((await text(page.locator('#search-status'))).split(' ')[0]) > 50, 'a partial word finds many hits');
  await page.locator('#more-results').click();
  await page.waitForFunction(() => document.querySelectorAll('#results li').length > 20);
  check(true, '"more" loads the next page of results');
  await page.locator('#results li .result-title').first().click();
  await page.waitForFunction(() => location.hash.startsWith('#/topic/'));
  const address = await page.evaluate(() => location.hash);
  await page.reload();
  await waitReady(page);
  check((await page.evaluate(() => location.hash)) === address, 'a reload keeps the topic');
  await topicFrame(page).locator('h1, h2, p').first().waitFor();
  check(true, 'the topic shows again after the reload');
  await screenshot(page, 'search');
}

const modes = { sample, escaping, removal, sdk };
if (!(mode in modes) || !openingUrl || !executablePath) {
  console.error('usage: node viewer_test.mjs sample|escaping|removal|sdk OPENING_URL CHROMIUM [FILE]');
  process.exit(2);
}

const browser = await chromium.launch({ executablePath, headless: true });
let failed = false;
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  page.setDefaultTimeout(10000);
  const problems = [];
  page.on('pageerror', (error) => problems.push(error.message));
  await modes[mode](page);
  check(problems.length === 0, `the viewer page raised no errors ${problems.join('; ')}`);
} catch (error) {
  console.error(error.stack ?? String(error));
  failed = true;
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
