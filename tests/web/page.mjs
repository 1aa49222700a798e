// Waiting on the game's page as the browser tests do.

// Waits until `fn` (a page expression or function) holds; on a time-out the error carries the page's
// last log lines, which say where the game stood.
export async function waitFor(page, what, fn, timeoutMs, ...args) {
  try {
    return await page.waitForFunction(fn, { timeout: timeoutMs, polling: 100 }, ...args);
  } catch {
    const log = await page.evaluate(() => (window.Module && Module.driftLog ? Module.driftLog.slice(-15) : [])).catch(() => []);
    throw new Error(`timed out waiting for ${what}; last log lines:\n${log.join('\n')}`);
  }
}

// A page expression: the game has written a log line containing `line`.
export const logHas = (line) => `window.Module && Module.driftLog && Module.driftLog.some(l => l.includes(${JSON.stringify(line)}))`;
