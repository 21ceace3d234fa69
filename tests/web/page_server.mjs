// A stand-in for the desktop's web listener, for tests of the page alone: serves the built page
// over plain HTTP on loopback (a secure context, as localhost is) and answers /announcement
// with the bytes it is given.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.ttf': 'font/ttf', '.txt': 'text/plain' };

export async function servePage(root, { announcement = null, files = {} } = {}) {
  const state = { announcement };
  const server = createServer(async (request, response) => {
    const path = new URL(request.url, 'http://x').pathname;
    if (path === '/announcement') {
      if (!state.announcement) return response.writeHead(404).end();
      response.writeHead(200, { 'content-type': 'application/octet-stream' });
      return response.end(state.announcement);
    }
    if (path in files) {
      response.writeHead(200, { 'content-type': 'text/plain' });
      return response.end(files[path]);
    }
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (!file.startsWith(normalize(root))) return response.writeHead(403).end();
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    setAnnouncement(bytes) {
      state.announcement = bytes;
    },
    close: () => {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}

// A discovery announcement (platform/lan/announcement_format.h): key, version 1, sub-version 0,
// a sender id, the device name as UTF-16LE.
export function announcement(name, key = 0x7417a13d) {
  const data = Buffer.from(name, 'utf16le');
  const bytes = Buffer.alloc(18 + data.length);
  bytes.writeInt32LE(key, 0);
  bytes.writeUInt16LE(1, 4);
  bytes.writeUInt16LE(0, 6);
  bytes.writeBigUInt64LE(0x1234567890abcdefn, 8);
  bytes.writeUInt16LE(data.length, 16);
  data.copy(bytes, 18);
  return bytes;
}
