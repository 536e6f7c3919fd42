// SPDX-License-Identifier: Apache-2.0
// Calls of the rtplan serve API. Every call carries the access token from the start URL.

const key = 'rtplan-token';
const fromUrl = new URLSearchParams(location.search).get('token');
if (fromUrl) {
  sessionStorage.setItem(key, fromUrl);
  // The token stays out of the address bar (and out of screenshots and bookmarks).
  history.replaceState(null, '', location.pathname);
}
const token = sessionStorage.getItem(key) || '';

export class ApiError extends Error {}

// POST path with body (GET when body is undefined); the JSON document the tool answered.
// Command documents come back with ok false for a refusal: the caller looks at them.
export async function api(path, body) {
  const response = await fetch(path, {
    method: body === undefined ? 'GET' : 'POST',
    headers: { 'X-Rtplan-Token': token, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  let doc;
  try {
    doc = await response.json();
  } catch {
    throw new ApiError(`${path}: HTTP ${response.status}`);
  }
  if (!response.ok) throw new ApiError(doc?.error?.message || `${path}: HTTP ${response.status}`);
  return doc;
}

// The error text of a command document that did not succeed.
export function errorText(doc) {
  if (doc?.refusal) return `${doc.refusal.message} (${doc.refusal.name})`;
  if (doc?.error) {
    const candidates = doc.error.candidates ? ` Did you mean: ${doc.error.candidates.join(', ')}?` : '';
    return doc.error.message + candidates;
  }
  return 'the request failed';
}

// POST path with body and hand each JSON line of the streamed answer to onItem as it
// arrives (the progress of a change while it runs).
export async function apiLines(path, body, onItem) {
  const response = await fetch(path, {
    method: 'POST',
    headers: { 'X-Rtplan-Token': token, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!response.ok) {
    const doc = await response.json().catch(() => null);
    throw new ApiError(doc?.error?.message || `${path}: HTTP ${response.status}`);
  }
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let pending = '';
  for (;;) {
    const { value, done } = await reader.read();
    pending += decoder.decode(value || new Uint8Array(), { stream: !done });
    const lines = pending.split('\n');
    pending = lines.pop();
    for (const line of lines) if (line.trim()) onItem(JSON.parse(line));
    if (done) break;
  }
}
