// SPDX-License-Identifier: Apache-2.0
// Browser tests of rtplan serve: Debian's chromium, headless, driven by playwright-core.
// They plan and apply an install on a copy of examples/target through the page, and check
// the target folder afterwards. Each test leaves a screenshot in $RTPLAN_TEST_OUTPUT;
// with RTPLAN_UPDATE_SCREENSHOTS=1 the README's two pictures under doc/ are taken afresh.
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { startServer } from './serve_process.mjs';

const require = createRequire(path.join(process.env.RTPLAN_WEB_MODULES, 'index.js'));
const { chromium } = require('playwright-core');

const output = path.join(process.env.RTPLAN_TEST_OUTPUT, 'browser');
const docs = process.env.RTPLAN_UPDATE_SCREENSHOTS === '1' ? process.env.RTPLAN_DOC_DIR : null;
let server;
let browser;
let page;

before(async () => {
  fs.rmSync(output, { recursive: true, force: true });
  server = await startServer(output);
  // evil.test stands for a name an attacker's DNS points at this machine.
  browser = await chromium.launch({
    executablePath: process.env.RTPLAN_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--host-resolver-rules=MAP evil.test 127.0.0.1'],
  });
  page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  page.on('pageerror', (error) => console.error('page error:', error.message));
});

after(async () => {
  await browser?.close();
  server?.stop();
});

afterEach(async (t) => {
  await page.screenshot({ path: path.join(output, `${t.name.replace(/[^a-z0-9]+/gi, '-')}.png`), fullPage: true });
});

// Unticks every package and component of the plan view.
async function clearChoices() {
  const ticked = page.locator('#install-choices input:checked, #remove-choices input:checked');
  while (await ticked.count()) await ticked.first().uncheck();
}

async function picture(name) {
  if (docs) await page.screenshot({ path: path.join(docs, name), fullPage: true });
}

test('the catalogue lists packages by section and fit, and search finds one', async () => {
  await page.goto(server.url);
  await page.getByRole('heading', { name: 'Data acquisition' }).waitFor();
  assert.ok(await page.getByRole('heading', { name: /Does not fit the target/ }).count() > 0);
  await assert.doesNotReject(page.getByText(/made for processor PPC4/).first().waitFor());
  await page.getByRole('button', { name: 'Web Dashboard' }).click();
  const details = page.locator('#details');
  assert.match(await details.locator('#package-dependencies').innerText(), /Data Logger\t1\.1\tloose\t>= 1\.1\nNetwork Stack\t2\.1\tloose\t>= 2\.1/);
  const files = details.locator('#package-files');
  await files.getByText('/vtx-rt/apps/dashboard.app').waitFor();
  assert.match(await files.innerText(), /\/vtx-rt\/www\/index\.html\tfiles\/dashboard-index\.html\t1\.2\tnormal/);
  // Data Logger, which it needs, merges into the same INI file: the details list only the
  // package's own keys, and no file of Data Logger's.
  const settings = details.locator('.ini-settings');
  await settings.waitFor();
  const text = await settings.innerText();
  assert.match(text, /\/vtx-rt\.ini/);
  assert.match(text, /\[DASHBOARD\]\tPort\t8080\treplaces/);
  assert.match(text, /\[STARTUP\]\tModules\tdashboard\tadds to/);
  assert.doesNotMatch(text, /DATALOGGER|datalogger|logger\.ini/);
  assert.doesNotMatch(await files.innerText(), /datalogger/);
  await details.locator('svg').waitFor();
  await picture('serve-catalogue.png');
  await page.getByLabel('Find a package').fill('dash');
  await page.getByRole('button', { name: 'Diagnostics' }).waitFor({ state: 'detached' });
  assert.equal(await page.locator('#catalogue-list li').count(), 1);
  await page.getByRole('button', { name: 'Check the catalogue files' }).click();
  await page.getByText(/^All 7 files read without findings\.$/).waitFor();
  await page.locator('#lint-files').getByRole('cell', { name: /apps\/control\.cdf$/ }).waitFor();
});

test('planning an install shows the refusal, its explanation and a checked fix', async () => {
  await page.getByLabel('Plan to install Web Dashboard 1.2').check();
  await page.getByRole('button', { name: 'Plan a change' }).click();
  await page.locator('#verdict.refused').waitFor();
  const why = await page.locator('#view-plan #explanation').innerText();
  assert.match(why, /Web Dashboard 1\.2 needs Data Logger >= 1\.1/);
  const fix = page.locator('#view-plan .fix', { hasText: 'add Data Logger 1.1 to the request' });
  await fix.waitFor();
  await fix.getByRole('button', { name: 'Apply this fix' }).click();
  await page.locator('#verdict.accepted').waitFor();
  const diff = await page.locator('table.diff').innerText();
  assert.match(diff, /installed\tData Logger/);
  assert.match(diff, /upgraded\tCore Runtime\s*hidden\t3\.1\t3\.2/);
  const settings = await page.locator('#view-plan .ini-changes').innerText();
  assert.match(settings, /\[RUNTIME\]\tThreads\t4\t8/);
  assert.match(settings, /\/vtx-rt\/config\/logger\.ini \(a new file\)/);
  await page.locator('#plan-graph svg').waitFor();
  await picture('serve-plan.png');
});

test('applying the plan asks first, shows the run line by line and changes the folder', async () => {
  await page.getByRole('button', { name: 'Apply to target…' }).click();
  await page.getByRole('button', { name: 'Cancel' }).click();
  assert.equal(await page.locator('#run-outcome').count(), 0);
  await page.getByRole('button', { name: 'Apply to target…' }).click();
  await page.locator('#confirm-ok').click();
  await page.locator('#apply-outcome.good').waitFor();
  assert.ok(await page.locator('ol.progress li').count() > 5);
  const config = fs.readFileSync(path.join(server.target, 'vtx-rt/system/config.cdf'), 'utf8');
  assert.match(config, /E8D41B7F-6A29-4C03-B5F1-92A7C3E6D008/); // Web Dashboard
  assert.match(config, /3C5A8E02-91F7-4B6D-A4E8-0D27B6C1F907/); // Data Logger
  await page.getByRole('button', { name: 'Target', exact: true }).click();
  await page.getByRole('cell', { name: 'Web Dashboard', exact: true }).waitFor();
  // The applied change's settings are in the target's INI document.
  const ini = page.locator('#ini-documents details', { hasText: '/vtx-rt.ini' });
  await ini.locator('summary').click();
  assert.match(await ini.locator('table.ini').innerText(), /\[DASHBOARD\]\tPort\t8080/);
  await page.getByRole('button', { name: 'What removing Data Logger 1.1 would break' }).click();
  await page.locator('#view-target').getByText(/Web Dashboard 1\.2 .*Data Logger/).first().waitFor();
});

test('the views and the confirmation work with the keyboard', async () => {
  await page.getByRole('button', { name: 'Target', exact: true }).focus();
  await page.keyboard.press('ArrowRight');
  await page.locator('#view-plan:not([hidden])').waitFor();
  await page.keyboard.press('ArrowLeft');
  await page.locator('#view-target:not([hidden])').waitFor();
  await page.getByRole('button', { name: /Plan to remove/ }).first().focus();
  await page.keyboard.press('Enter');
  await page.locator('#verdict').waitFor();
  await page.locator('#apply-plan:not([disabled])').focus();
  await page.keyboard.press('Enter');
  await page.locator('#confirm[open]').waitFor();
  await page.keyboard.press('Escape');
  await page.locator('#confirm').waitFor({ state: 'hidden' });
});

test('a stack with an add-on is checked as it is chosen', async () => {
  await page.getByRole('button', { name: 'Plan a change' }).click();
  await page.getByLabel('A software stack').check();
  await page.getByLabel('Stack', { exact: true }).selectOption({ label: 'Logging Station' });
  await page.locator('#addons').getByLabel('Web Dashboard 1.2').check();
  await page.locator('#verdict.accepted').waitFor();
  const diff = await page.locator('table.diff').innerText();
  assert.match(diff, /removed\tDiagnostics\s*4\.0\t—\tnot part of the stack/);
});

test('an install that needs a newer OS is fixed in two steps: the OS update, then the install', async () => {
  await page.getByLabel('Packages and components').check();
  await clearChoices();
  // The OS update's title carries its version already: it is not repeated.
  await page.locator('#install-choices').getByLabel('Nimbus RTOS 12.1 (OS update)', { exact: true }).waitFor();
  await page.locator('#install-choices').getByLabel('Motion Controller 2.3').check();
  await page.locator('#verdict.refused').waitFor();
  assert.match(await page.locator('#view-plan #explanation').innerText(), /Motion Controller 2\.3 needs Nimbus 12\.0 or later; the target has Nimbus 11\.4/);
  await page.locator('#view-plan .fix', { hasText: 'install Nimbus RTOS 12.1 first' }).getByRole('button').click();
  await page.locator('#verdict.accepted').waitFor();
  assert.match(await page.locator('table.diff').innerText(), /Nimbus/);
  await page.getByRole('button', { name: 'Apply to target…' }).click();
  await page.locator('#confirm-ok').click();
  await page.locator('#apply-outcome.good').waitFor();
  // The install it was for is the next choice, and now it fits.
  await page.locator('#install-choices input:checked[data-name^="{7A2F9C64"]').waitFor();
  await page.locator('#verdict.accepted').waitFor();
  assert.match(await page.locator('#target-line').innerText(), /Nimbus 12\.1/);
});

// Plan documents as the library's extension interface writes them (doc/explain.md), put
// into the check answers of the tool: the page shows the planner's own explanation and fixes.
const motion = { name: '{7A2F9C64-D81B-4E57-93C0-B4E16A8F2D09}', version: '2.3', title: 'Motion Controller' };
const nimbus = { name: 'Nimbus', version: '12.1', title: 'Nimbus RTOS 12.1' };
const runtime = { name: '{6F1C2A40-3B7E-4D21-9A55-0C8E2B1D7A01}', version: '3.2', title: 'Core Runtime' };
const step = (install) => ({ uninstall: [], install, stack: null, addons: [] });
const planDocument = (fields) => ({
  document: 'plan', schemaVersion: 1, request: step([]), target: {}, detail: null, diff: [],
  stack: { action: 'none', from: null, to: null }, os: null,
  files: { configuration: null, sent: [], deleted: [], ini: [] }, explanation: null, fixes: [], noFix: null, ...fields,
});
const refusedPlan = planDocument({
  verdict: 'refused', code: -7, codeName: 'OsUpdateRequired', message: 'OS update is required.',
  explanation: {
    summary: 'Motion Controller 2.3 needs Nimbus 12.0, the target has 11.4',
    problems: [],
    os: { name: 'Nimbus', required: '12.0', target: '11.4', by: motion, text: 'the OS must be Nimbus 12.0 or newer' },
    roots: [{
      package: motion, outcome: 'failed', blockedReplacements: [], text: 'Motion Controller 2.3 cannot be installed yet',
      needs: [{
        by: motion, dependency: { ...runtime, kind: 'loose', bound: '>= 3.2' }, met: true, how: 'installed', metBy: runtime,
        installed: null, candidates: [], text: 'Core Runtime >= 3.2 is met by the installed Core Runtime 3.2',
      }],
    }],
  },
  fixes: [{
    kind: 'installOsUpdate', text: 'install Nimbus RTOS 12.1 first (Motion Controller needs Nimbus 12.0, the target has 11.4)',
    target: {}, steps: [step([nimbus]), step([motion])], plan: { verdict: 'accepted', code: 0, codeName: 'Ok', diff: [] },
  }],
});
const osPlan = planDocument({
  verdict: 'accepted', code: 0, codeName: 'Ok', message: '',
  diff: [{ action: 'system', name: 'Nimbus', title: 'Nimbus RTOS 12.1', from: null, to: '12.1', visibility: 'System',
    reason: { kind: 'osUpdate', text: 'operating system update requested', chain: [] } }],
  os: { name: 'Nimbus', from: '11.4', to: '12.1' },
});

test('the planner\'s plan documents: explanation tree, checked fixes and reasons', async () => {
  const other = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await other.route('**/api/check-install', async (route) => {
    const names = JSON.parse(route.request().postData()).names.join(' ');
    const answer = await (await route.fetch()).json();
    answer.plan = names.startsWith('Nimbus') ? osPlan : refusedPlan;
    await route.fulfill({ json: answer });
  });
  await other.goto(server.url);
  await other.getByRole('button', { name: 'Plan a change' }).click();
  await other.locator('#install-choices').getByLabel(/Motion Controller 2\.3/).check();
  await other.locator('#verdict.refused', { hasText: 'OsUpdateRequired' }).waitFor();
  const why = await other.locator('#view-plan #explanation').innerText();
  assert.match(why, /needs Nimbus 12\.0, the target has 11\.4/);
  assert.match(why, /Core Runtime >= 3\.2 is met .*\(loose, >= 3\.2\)/);
  const fix = other.locator('#view-plan .fix', { hasText: 'install Nimbus RTOS 12.1 first' });
  assert.match(await fix.innerText(), /steps: install Nimbus RTOS 12\.1; then install Motion Controller 2\.3/);
  await fix.getByRole('button', { name: 'Apply this fix' }).click();
  await other.locator('#verdict.accepted').waitFor();
  assert.match(await other.locator('table.diff').innerText(), /OS update\tNimbus RTOS 12\.1\s*system\t—\t12\.1\toperating system update requested/);
  await other.getByText('Operating system Nimbus: 11.4 → 12.1').waitFor();
  await other.getByText(/Part of a fix/).waitFor();
  await other.close();
});

test('a wrong token and a foreign Host name are refused', async () => {
  const other = await browser.newPage();
  await other.goto(server.url.replace(/token=\w+/, 'token=0000'));
  await other.getByText(/Cannot reach rtplan serve: the access token is missing or wrong/).waitFor();
  const port = new URL(server.url).port;
  const rebound = await other.goto(`http://evil.test:${port}/`);
  assert.equal(rebound.status(), 403);
  const local = await other.goto(`http://localhost:${port}/`);
  assert.equal(local.status(), 200);
  await other.close();
});

test('a written plan is listed and applied later', async () => {
  await page.getByRole('button', { name: 'Plan a change' }).click();
  await page.getByLabel('Packages and components').check();
  await clearChoices();
  await page.locator('#remove-choices').getByLabel('Web Dashboard 1.2').check();
  await page.locator('#verdict.accepted').waitFor();
  await page.getByRole('button', { name: 'Write plan' }).click();
  await page.getByText(/Plan written: .*rtplan-plan-/).waitFor();
  const row = page.locator('#written-plans tr', { hasText: 'uninstall' });
  await row.getByText('ready').waitFor();
  await row.getByRole('button', { name: /Apply the plan/ }).click();
  await page.locator('#confirm-ok').click();
  await page.locator('#apply-outcome.good').waitFor();
  await page.getByText('No written plans.').waitFor();
  assert.equal(fs.existsSync(path.join(server.target, 'vtx-rt/www/index.html')), false); // Web Dashboard's page
  await page.getByRole('button', { name: 'Target', exact: true }).click();
  await page.getByRole('cell', { name: 'Data Logger', exact: true }).waitFor();
  assert.equal(await page.getByRole('cell', { name: 'Web Dashboard', exact: true }).count(), 0);
});

test('a change that did not finish is shown with the way back', async () => {
  const system = path.join(server.target, 'vtx-rt/system');
  fs.copyFileSync(path.join(system, 'config.cdf'), path.join(system, 'config.old'));
  await page.reload();
  await page.locator('#warning', { hasText: 'An earlier change is not finished' }).waitFor();
  await page.getByRole('button', { name: 'Put the target back…' }).click();
  await page.locator('#confirm-ok').click();
  await page.getByText('The target is as it was before that change.').waitFor();
  assert.equal(fs.existsSync(path.join(system, 'config.old')), false);
});
