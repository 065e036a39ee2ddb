// Quorvane's web page. Every text from the server, the game or its players is set as text
// (textContent), never as markup: a player may name himself anything.
'use strict';

const csrfToken = document.querySelector('meta[name="csrf-token"]').content;
const content = document.getElementById('content');

// el('td', {className: 'x'}, 'text', childElement): an element with properties and children.
function el(tag, props, ...children) {
  const node = document.createElement(tag);
  Object.assign(node, props || {});
  for (const child of children) {
    node.append(child instanceof Node ? child : String(child));
  }
  return node;
}

async function getJson(path) {
  const response = await fetch(path, {credentials: 'same-origin'});
  if (response.status === 401) {
    location.assign('/login');
    throw new Error('logged out');
  }
  return response.json();
}

async function postJson(path, fields) {
  const response = await fetch(path, {
    method: 'POST',
    credentials: 'same-origin',
    headers: {'X-CSRF-Token': csrfToken, 'Content-Type': 'application/x-www-form-urlencoded'},
    body: new URLSearchParams(fields instanceof FormData ? [...fields] : (fields || {})),
  });
  return {status: response.status, body: await response.json()};
}

function table(headings, rows, id) {
  const head = el('tr', {}, ...headings.map((h) => el('th', {}, h)));
  const body = el('tbody', {}, ...rows.map((row) => el('tr', {}, ...row.map((cell) => el('td', {}, cell)))));
  return el('div', {className: 'scroll'}, el('table', {id}, el('thead', {}, head), body));
}

function dl(pairs) {
  const list = el('dl');
  for (const [term, value, id] of pairs) {
    list.append(el('dt', {}, term), el('dd', id ? {id} : {}, value));
  }
  return list;
}

// ---- Overview ----

function coreState(core) {
  if (core.running) return core.fatalError ? 'stopping after an error' : 'running';
  if (core.nextRestartSeconds !== undefined) return `stopped, starting again in ${core.nextRestartSeconds} s`;
  return 'stopped';
}

function renderOverview(data, area) {
  const lastError = data.core.lastError ? `[${data.core.lastError.time}] ${data.core.lastError.text}` : 'none';
  const nextRestart = data.core.nextRestartSeconds !== undefined ? `in ${data.core.nextRestartSeconds} s` : 'none planned';
  area.replaceChildren(
    dl([
      ['Server', data.server || '(not known yet)', 'server-name'],
      ['Map', data.map || '(not known yet)', 'map'],
      ['Next map', data.nextMap, 'next-map'],
      ['Bot', coreState(data.core), 'bot-state'],
      ['Last error', lastError, 'last-error'],
      ['Next restart', nextRestart, 'next-restart'],
    ]),
    el('h2', {}, `Players (${data.players.length})`),
    table(['Slot', 'Name', 'GUID', 'Ping', 'Score'],
      data.players.map((p) => [p.slot, p.name, p.guid, typeof p.ping === 'number' ? p.ping : 'connecting', p.score]),
      'players'),
  );
}

function overviewPage() {
  const area = el('div', {id: 'overview'});
  const result = el('p', {id: 'test-result', className: 'result'});
  const button = el('button', {type: 'button', id: 'test-connection'}, 'Test connection');
  button.addEventListener('click', async () => {
    button.disabled = true;
    result.textContent = 'Asking the game server...';
    await postJson('/api/test-connection');
    for (;;) {
      const state = await getJson('/api/test-connection');
      if (state.state === 'done') {
        result.textContent = state.result;
        break;
      }
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
    button.disabled = false;
  });
  content.append(area, el('p', {}, button), result);
  const refresh = async () => renderOverview(await getJson('/api/overview'), area);
  refresh();
  setInterval(refresh, 3000);
}

// ---- Live status log ----

function logPage() {
  const log = el('ol', {id: 'status-log', className: 'status-log'});
  const state = el('p', {id: 'live-state', className: 'result'}, 'Connecting...');
  content.append(state, log);
  const add = (line) => {
    const item = el('li', {className: /^-?> /.test(line.text) ? 'problem' : ''},
      el('time', {}, `[${line.time}] `), line.text);
    log.append(item);
    while (log.childElementCount > 1000) log.firstElementChild.remove();
    item.scrollIntoView({block: 'nearest'});
  };
  const connect = async () => {
    log.replaceChildren();
    for (const line of await getJson('/api/status')) add(line);
    const socket = new WebSocket(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/api/live`);
    socket.addEventListener('open', () => { state.textContent = 'Live: new lines appear as the bot writes them.'; });
    socket.addEventListener('message', (event) => add(JSON.parse(event.data)));
    socket.addEventListener('close', () => {
      state.textContent = 'Connection lost: trying again...';
      setTimeout(connect, 3000);
    });
  };
  connect();
}

// ---- Journal ----

function journalPage() {
  const kind = el('select', {id: 'filter-kind', name: 'kind'}, el('option', {value: ''}, 'any'));
  const player = el('input', {id: 'filter-player', name: 'player', type: 'search'});
  const since = el('input', {id: 'filter-since', name: 'since', type: 'datetime-local'});
  const until = el('input', {id: 'filter-until', name: 'until', type: 'datetime-local'});
  const form = el('form', {className: 'filters'},
    el('label', {}, 'Player ', player), el('label', {}, 'Kind ', kind),
    el('label', {}, 'From ', since), el('label', {}, 'To ', until),
    el('button', {type: 'submit'}, 'Show'));
  const area = el('div', {id: 'journal'});
  content.append(form, area);
  let kindsFilled = false;
  const show = async () => {
    const query = new URLSearchParams({player: player.value, kind: kind.value, since: since.value, until: until.value});
    const data = await getJson(`/api/journal?${query}`);
    if (!kindsFilled) {
      kind.append(...data.kinds.map((k) => el('option', {value: k}, k)));
      kindsFilled = true;
    }
    area.replaceChildren(
      el('p', {}, `${data.entries.length} entries, newest first`),
      table(['Time', 'Kind', 'Slot', 'Name', 'Why'],
        data.entries.map((e) => [e.time, e.kind, e.slot, e.name, e.why]), 'journal-entries'));
  };
  form.addEventListener('submit', (event) => { event.preventDefault(); show(); });
  show();
}

// ---- Players (the records) ----

function playersPage() {
  const query = el('input', {id: 'records-query', type: 'search', name: 'q'});
  const form = el('form', {className: 'filters'}, el('label', {}, 'Name ', query), el('button', {type: 'submit'}, 'Search'));
  const area = el('div', {id: 'records'});
  content.append(form, area);
  const show = async () => {
    const response = await fetch(`/api/records?${new URLSearchParams({q: query.value})}`, {credentials: 'same-origin'});
    const data = await response.json();
    if (!response.ok) {
      area.replaceChildren(el('p', {className: 'problem'}, data.error));
      return;
    }
    area.replaceChildren(table(['Name', 'GUID', 'Names used', 'Addresses', 'Penalties', 'Last seen'],
      data.map((p) => [p.name, p.guid, p.names.join(', '), p.addresses.join(', '),
        p.penalties.map((x) => `${x.kind} ${x.at} by ${x.by}${x.reason ? ': ' + x.reason : ''}`).join('; '),
        p.lastSeen]), 'records-table'));
  };
  form.addEventListener('submit', (event) => { event.preventDefault(); show(); });
  show();
}

// ---- Bans ----

function bansPage() {
  const message = el('p', {id: 'bans-message', className: 'result'});
  const area = el('div', {id: 'bans'});
  const field = (label, name, props) => el('label', {}, label + ' ', el('input', Object.assign({name, id: `ban-${name}`}, props || {})));
  const form = el('form', {className: 'filters', id: 'ban-form'},
    field('Name', 'name'), field('GUID', 'guid'),
    field('Duration', 'duration', {placeholder: '30m, 2h, 7d; empty: for good'}), field('Reason', 'reason'),
    el('button', {type: 'submit'}, 'Ban'));
  content.append(el('h2', {}, 'Add a ban'), form, message, el('h2', {}, 'Running bans'), area);
  const show = async () => {
    const bans = await getJson('/api/bans');
    const rows = bans.map((ban) => {
      const lift = el('button', {type: 'button', className: 'lift'}, 'Lift');
      lift.dataset.id = ban.id;
      lift.addEventListener('click', async () => {
        const answer = await postJson('/api/bans/lift', {id: ban.id});
        message.textContent = answer.status === 200 ? `Lifted the ban of ${ban.name}.` : answer.body.error;
        show();
      });
      return [ban.name, ban.reason, ban.until || 'for good', ban.by, lift];
    });
    area.replaceChildren(table(['Name', 'Reason', 'Until', 'By', ''], rows, 'bans-table'));
  };
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    const answer = await postJson('/api/bans/add', Object.fromEntries(new FormData(form)));
    message.textContent = answer.status === 200 ? 'Banned.' : answer.body.error;
    if (answer.status === 200) form.reset();
    show();
  });
  show();
}

// ---- Settings ----

function settingsPage() {
  const message = el('p', {id: 'settings-message', className: 'result'});
  const form = el('form', {id: 'settings-form'});
  content.append(message, form);
  const fill = async () => {
    const data = await getJson('/api/settings');
    const groups = new Map();
    for (const key of data.keys) {
      if (!groups.has(key.page)) groups.set(key.page, el('fieldset', {}, el('legend', {}, key.page)));
      const id = `key-${key.key}`;
      const input = key.kind === 'switch'
        ? el('select', {id, name: `key.${key.key}`}, el('option', {value: '1'}, 'on'), el('option', {value: '0'}, 'off'))
        : el('input', {id, name: `key.${key.key}`, type: key.masked ? 'password' : 'text', autocomplete: 'off'});
      input.value = key.value;
      groups.get(key.page).append(el('div', {className: 'setting'},
        el('label', {htmlFor: id}, key.label), input, el('small', {}, `${key.key}: ${key.help}`)));
    }
    const lists = el('fieldset', {}, el('legend', {}, 'List files'));
    for (const list of data.lists) {
      const id = `list-${list.file}`;
      const area = el('textarea', {id, name: `list.${list.file}`, rows: 6, disabled: !list.readable});
      area.value = list.text;
      lists.append(el('div', {className: 'setting'}, el('label', {htmlFor: id}, list.file), area,
        el('small', {}, list.readable ? 'one entry a line' : 'could not be read: kept as it is')));
    }
    const warnings = data.warnings.map((w) => el('li', {className: 'problem'}, w.message));
    const test = el('button', {type: 'button', id: 'test-connection'}, 'Test connection');
    test.addEventListener('click', async () => {
      message.textContent = 'Asking the game server...';
      const fields = {};
      for (const name of ['cod_serverip', 'cod_serverport', 'cod_rconpassword']) fields[name] = form.elements[`key.${name}`].value;
      await postJson('/api/test-connection', fields);
      for (;;) {
        const state = await getJson('/api/test-connection');
        if (state.state === 'done') { message.textContent = state.result; break; }
        await new Promise((resolve) => setTimeout(resolve, 500));
      }
    });
    form.replaceChildren(el('ul', {}, ...warnings), ...groups.values(), lists,
      el('p', {}, el('button', {type: 'submit', id: 'apply'}, 'Apply new settings'), ' ', test));
  };
  form.addEventListener('submit', async (event) => {
    event.preventDefault();
    for (const bad of form.querySelectorAll('.bad')) bad.classList.remove('bad');
    const answer = await postJson('/api/settings', new FormData(form));
    if (answer.status === 200) {
      message.textContent = 'Saved: Quorvane restarts with the new settings.';
      return;
    }
    message.textContent = answer.body.error;
    message.scrollIntoView({block: 'nearest'});
    const bad = answer.body.field && (form.elements[`key.${answer.body.field}`] || form.elements[answer.body.field]);
    if (bad) { bad.classList.add('bad'); bad.focus(); }
  });
  fill();
}

const pages = {overview: overviewPage, log: logPage, journal: journalPage, players: playersPage, bans: bansPage, settings: settingsPage};
pages[document.body.dataset.page]();
