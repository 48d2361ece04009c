// End-to-end check of the web viewer in headless Chromium, run by test_serve with
// a server it has started:  node viewer_test.mjs MODE BASE_URL CHROMIUM
//   sample    the bundled sample help set: search, open a result, follow a link
//             into a merged file
//   escaping  the fixture whose titles hold <script> tags: shown as text, never run
import { chromium } from 'playwright-core';

const [mode, baseUrl, executablePath] = process.argv.slice(2);

function check(condition, message) {
  if (!condition) throw new Error(`check failed: ${message}`);
  console.log(`ok - ${message}`);
}

async function text(locator) {
  return (await locator.textContent())?.trim();
}

async function openViewer(page) {
  await page.goto(baseUrl);
  await page.locator('body[data-ready="true"]').waitFor();
}

async function search(page, query) {
  await page.locator('#search-box').fill(query);
  const first = page.locator('#results li').first();
  await first.waitFor();
  return first;
}

function topicFrame(page) {
  return page.frameLocator('#topic');
}

function frameUrl(page) {
  return page.frames().find((frame) => frame !== page.mainFrame())?.url() ?? '';
}

async function sample(page) {
  await openViewer(page);
  check((await text(page.locator('#help-title'))) === 'Lighthouse Notes Help', 'the page shows the help set title');
  check(await page.locator('#contents-tree a', { hasText: 'Formatting text' }).count() === 1,
    'the contents tree holds the merged file editing.chm');
  check(await page.locator('#contents-tree a', { hasText: 'Choosing a printer' }).count() === 1,
    'the contents tree holds printing.chm, merged by a merged file');

  const first = await search(page, 'automatically');
  check((await text(first.locator('.result-title'))) === 'Getting started', 'the first result is "Getting started"');
  check((await text(first.locator('.result-chm'))) === 'Lighthouse Notes Help', 'the result names its CHM title');
  check((await text(first.locator('.result-summary'))).includes('Every note is saved automatically while you type'),
    'the result shows its summary');
  check((await text(first.locator('.result-summary mark'))) === 'automatically', 'the query word is highlighted');

  await first.locator('.result-title').click();
  const heading = topicFrame(page).locator('h1');
  await heading.filter({ hasText: 'Getting started' }).waitFor();
  check(true, 'clicking the result shows its topic page');

  await topicFrame(page).locator('a', { hasText: 'Formatting text' }).click();
  await heading.filter({ hasText: 'Formatting text' }).waitFor();
  check(frameUrl(page).endsWith('/topic/1/formatting.htm'),
    'the link into editing.chm opens the merged file\'s topic');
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
}

const modes = { sample, escaping };
if (!(mode in modes) || !baseUrl || !executablePath) {
  console.error('usage: node viewer_test.mjs sample|escaping BASE_URL CHROMIUM');
  process.exit(2);
}

const browser = await chromium.launch({ executablePath, headless: true });
let failed = false;
try {
  const page = await browser.newPage();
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
