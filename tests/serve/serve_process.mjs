// SPDX-License-Identifier: Apache-2.0
// Starts the built rtplan serve on a fresh copy of examples/target for the browser tests.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

export async function startServer(folder) {
  const examples = process.env.RTPLAN_EXAMPLES_DIR;
  const target = path.join(folder, 'target');
  fs.mkdirSync(folder, { recursive: true });
  fs.cpSync(path.join(examples, 'target'), target, { recursive: true });
  const child = spawn(process.env.RTPLAN_TOOL,
    ['serve', '--catalog', path.join(examples, 'catalog'), '--target-root', target, '--out', path.join(folder, 'plans')],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const found = text.match(/serving (http:\/\/\S+)/);
      if (found) resolve(found[1]);
    });
    child.on('exit', (code) => reject(new Error(`rtplan serve ended with ${code}`)));
  });
  return { url, target, stop: () => child.kill() };
}
